#pragma once

// Steps between a node and its children by the layout of the node array (see tStrom): the
// runs of children follow the preorder of their parents, so the descendants of the children
// before child k of a node are exactly the slots from the first child's run up to child k's.

#include "tree/tree.h"

#include <algorithm>
#include <cstddef>

// The preorder number of child `k` of a node numbered `number` whose children are `children`:
// the node's own number, one for each child before it, and those children's descendants. O(1).
inline std::size_t ChildNumber(std::size_t number, const ChildNodes& children, std::size_t k)
{
    return number + 1 + k +
           static_cast<std::size_t>(children[k].children.begin() -
                                    children.front().children.begin());
}

// The index of the child of `p` that is `node` or holds it among its descendants; `node` is a
// proper descendant of `p`. O(log of p's child count).
inline std::size_t ChildHolding(const tUzel& p, const tUzel& node)
{
    const ChildNodes& children = p.children;
    if (&node >= children.begin() && &node < children.end()) {
        return static_cast<std::size_t>(&node - children.begin());
    }
    // The last child whose descendants start at or before `node`.
    const tUzel* const child = std::upper_bound(children.begin(), children.end(), &node,
                                                [](const tUzel* slot, const tUzel& candidate) {
                                                    return slot < candidate.children.begin();
                                                }) -
                               1;
    return static_cast<std::size_t>(child - children.begin());
}

// Whether `p`'s only child is the next slot, as along a chain. O(1).
inline bool ChainLink(const tUzel* p)
{
    return p->children.size() == 1 && p->children.begin() == p + 1;
}

// One past the last descendant of `node`: where the run of the last node of its subtree in
// preorder, a leaf, would start. A descent along the last children, O(depth).
inline const tUzel* EndOfDescendants(const tUzel& node)
{
    const tUzel* last = &node;
    while (!last->children.empty()) {
        last = &last->children.back();
    }
    return last->children.begin();
}

// The nodes of `node`'s subtree, itself included. O(depth).
inline std::size_t SubtreeSize(const tUzel& node)
{
    return 1 + static_cast<std::size_t>(EndOfDescendants(node) - node.children.begin());
}
