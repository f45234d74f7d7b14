#pragma once

// Small random trees and edits of them, for checking the library against the reference model.
// Every choice is drawn from `choose`, so a seeded generator and a fuzzer's bytes both drive it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SmallTree {
    std::int32_t label = 0;
    std::vector<SmallTree> children;
};

// A number in [0, bound), bound > 0.
using Choose = std::function<std::uint32_t(std::uint32_t bound)>;

// A tree of at most `maxNodes` nodes (at least one), of any shape.
SmallTree RandomTree(const Choose& choose, int maxNodes);

// A balanced tree of the given height (at least 1), with at most `maxChildren` per node.
SmallTree RandomBalancedTree(const Choose& choose, int height, int maxChildren);

// One edit: a changed label, two labels exchanged, a leaf added or a leaf removed.
void EditTree(SmallTree& tree, const Choose& choose);

// The tree text, with runs of spaces of random length between the numbers when `choose` is
// given.
std::string SmallTreeText(const SmallTree& tree, const Choose* spacing = nullptr);

// One edit of a text that may break its encoding: a token dropped, added or made negative.
void EditText(std::string& text, const Choose& choose);
