#pragma once

// Pairs of large tree texts for the benchmarks, each pair differing by one known change, or by
// as many as the shape's name says.

#include <cstddef>
#include <string>
#include <string_view>

struct ShapeTexts {
    std::string first;
    std::string second;
    std::string line; // the result line the pair must give
};

// `shape` is one of kShapes or kDifferingShapes; `nodes` counts the nodes of the first tree.
// Deterministic.
//   random  a random ordered tree, balanced, with two labels exchanged deep inside the second;
//   binary  a complete binary tree, with one leaf more in the second;
//   star    a root with nodes - 1 leaves, one of them relabelled in the second;
//   chain   a path, with one leaf more at the bottom of the second.
ShapeTexts MakeShapeTexts(std::string_view shape, std::size_t nodes);

inline constexpr std::string_view kShapes[] = {"random", "binary", "star", "chain"};

// Pairs in the shape of a converted JSON array of records (a root 0 with records 7, each with
// the members 1 to 4 holding one value leaf), about 6 bytes a node; `nodes` counts tree 1's.
//   records-1     one value changed in the middle record;
//   records-1000  1,000 changes spread evenly over the records, in turn a value changed, a
//                 record removed, a record added and a record moved 50 records on.
inline constexpr std::string_view kDifferingShapes[] = {"records-1", "records-1000"};
