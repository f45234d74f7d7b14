#pragma once

// A slow, literal model of the comparison, kept apart from the library so that the two can be
// checked against each other: recursive, heights recomputed for every pair, every node its own
// allocation. Fit for small trees only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// The numbers of a tree text, or std::runtime_error with the message of the library's
// conversion error for the first token that is no integer.
std::vector<std::int32_t> ParseSequence(std::string_view text);

// The result line for two tree texts, or std::runtime_error with the message the library's
// error would carry.
std::string RunComparison(std::string_view first, std::string_view second);

} // namespace reference
