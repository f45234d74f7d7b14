#pragma once

// A slow, literal model of the comparison, kept apart from the library so that the two can be
// checked against each other: recursive, heights recomputed for every pair, every node its own
// allocation. Fit for small trees only. It shares the library's plain result types for places
// (explain/where.h) and none of its code.

#include "explain/where.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// The result line for two tree texts, or std::runtime_error with the message the library's
// error would carry.
std::string RunComparison(std::string_view first, std::string_view second);

// One request, with where its answer is, found on the model's own road: every node keeps its
// preorder number and its tokens' bytes, and each step notes where it decided as it goes.
struct Answer {
    std::string outcome; // the result line, or "error: " and the error's message
    AnswerPlaces places; // when a line
    // When both trees are built: every difference, found the straightforward way (at a gap, the
    // first partner with an equal label).
    Differences differences;
    int errorText = 0; // when an error: the text (1 or 2) and the bytes of the token at fault
    TextSpan errorSpan;
};
Answer RunComparisonWithPlaces(std::string_view first, std::string_view second);

// The numbers of a tree text, each token converted on its own by regular expressions, or
// std::runtime_error with the conversion error's message for the first token that is no
// integer. Linear in the text, with no recursion per character: fit for long texts too.
std::vector<std::int32_t> ParseSequence(std::string_view text);

} // namespace reference
