#pragma once

// A slow, literal model of the comparison, kept apart from the library so that the two can be
// checked against each other: recursive, heights recomputed for every pair, every node its own
// allocation. Fit for small trees only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// The result line for two tree texts, or std::runtime_error with the message the library's
// error would carry.
std::string RunComparison(std::string_view first, std::string_view second);

// The numbers of a tree text, each token converted on its own by regular expressions, or
// std::runtime_error with the conversion error's message for the first token that is no
// integer. Linear in the text, with no recursion per character: fit for long texts too.
std::vector<std::int32_t> ParseSequence(std::string_view text);

} // namespace reference
