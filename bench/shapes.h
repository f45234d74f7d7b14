#pragma once

// Pairs of large tree texts for the benchmarks, each pair differing by one known change.

#include <cstddef>
#include <string>
#include <string_view>

struct ShapeTexts {
    std::string first;
    std::string second;
    std::string line; // the result line the pair must give
};

// `shape` is one of kShapes; `nodes` counts the nodes of the first tree. Deterministic.
//   random  a random ordered tree, balanced, with two labels exchanged deep inside the second;
//   binary  a complete binary tree, with one leaf more in the second;
//   star    a root with nodes - 1 leaves, one of them relabelled in the second;
//   chain   a path, with one leaf more at the bottom of the second.
ShapeTexts MakeShapeTexts(std::string_view shape, std::size_t nodes);

inline constexpr std::string_view kShapes[] = {"random", "binary", "star", "chain"};
