#pragma once

// One request: two tree texts in, the result line out.

#include <string>
#include <string_view>

// The result line for the tree texts `first` and `second`:
//   "-1"        either text does not encode a tree;
//   "0"         the first tree is not balanced;
//   "1"         balanced, and no single change sets the second tree apart;
//   "1 a b"     balanced, and the second tree has the labels a < b exchanged;
//   "1 c"       balanced, and one tree has the leaf -c that the other lacks.
// Throws ConversionError for a token that is not an integer (in either text, before anything
// else is looked at) and RangeError for a negative child count. O(length of both texts).
std::string RunComparison(std::string_view first, std::string_view second);
