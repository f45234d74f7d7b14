#pragma once

// A check of a list of differences from its entries and the two texts alone: whether every
// entry says what the texts hold, and whether the entries account for every difference.

#include "explain/differences.h"

#include <string>
#include <string_view>

// The first way `differences` of the trees of `first` and `second` (texts that both encode
// trees) fails to be
//   true      each entry's nodes, parents, slots, labels, sizes and spans are those of the
//             texts; a changed label differs; a moved subtree is the same in both; the entries
//             stand in preorder of their place in tree 1; and
//   complete  (when every entry is kept) with tree 1's removed, moved and replaced subtrees
//             deleted from it and tree 2's added, moved and replaced ones from it, the two
//             trees left have the same shape, their labels differing exactly at the pairs of
//             the changed-label entries;
// or "" when it is both. Small trees only: the texts are read into plain arrays.
std::string DifferencesProblem(std::string_view first, std::string_view second,
                               const Differences& differences);
