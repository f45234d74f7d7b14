#pragma once

// Where two trees first part: the place a person finds by walking from the two roots. At two
// nodes with the same label and the same child count the walk goes into the first pair of
// children whose subtrees are not the same; it stops at two nodes whose labels differ, or whose
// labels agree and child counts differ. There the children's subtrees are compared from the
// left and from the right, and what remains between the equal ones in each tree is the run of
// children that differs, like a line diff's hunk.

#include "tree/tree.h"

#include <cstddef>
#include <cstdint>

enum class PartingKind : std::uint8_t {
    None,     // the trees are the same, node for node: labels and child counts
    Labels,   // the pair's labels differ
    Children, // the pair's labels agree and their child counts differ
};

// Children of one node, [begin, end) in child order, counted from 0.
struct ChildRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    friend bool operator==(const ChildRange&, const ChildRange&) = default;
};

// Preorder numbers of a run of subtrees: its first node and its last node in preorder; {0, 0}
// for an empty run.
struct NodeRange {
    std::size_t first = 0;
    std::size_t last = 0;

    friend bool operator==(const NodeRange&, const NodeRange&) = default;
};

struct TreeParting {
    PartingKind kind = PartingKind::None;
    // The pair where the walk stopped, in tree 1 and tree 2; null for None.
    const tUzel* first = nullptr;
    const tUzel* second = nullptr;
    // Its preorder number, from 1: the same in both trees, for all nodes before it agree.
    std::size_t number = 0;
    // Children: the run of each node's children that differs. Both runs start at the same
    // child; the children before them are the same subtrees pairwise, and so are the children
    // after them, counted from the last. One run may be empty, never both.
    ChildRange firstRun;
    ChildRange secondRun;
    // Children: the preorder numbers of each run's subtrees, in its own tree.
    NodeRange firstRunNodes;
    NodeRange secondRunNodes;
};

// Where `firstTree` (tree 1) and `secondTree` (tree 2), both made by BuildTree, first part.
// O(nodes of both trees), no recursion and nothing kept per node: one pass over the slots of
// the two trees up to the parting pair and a descent from the roots to it, a binary search
// among the children at each node with more than one, and for Children at most one pass over
// the two nodes' descendants, which lie in one run of slots each, plus a descent to the end of
// each run.
TreeParting FirstParting(const tStrom& firstTree, const tStrom& secondTree);

// Whether the subtrees under `first` and `second` are the same, node for node. O(their nodes)
// and no recursion: their descendants are compared as the runs of slots they are.
bool SameSubtrees(const tUzel& first, const tUzel& second);

// Whether the `count` children of `first` from `firstBegin` and those of `second` from
// `secondBegin` are the same subtrees, pair by pair. O(their nodes), no recursion: the
// descendants of adjacent siblings are one run of slots, compared in one pass.
bool SameSiblings(const ChildNodes& first, std::size_t firstBegin, const ChildNodes& second,
                  std::size_t secondBegin, std::size_t count);
