// Building node trees from sequences, and their heights and balance.
//
// Layout: BuildTree stores node k of the preorder walk at tStrom::nodes[k], so the subtree of
// any node is the contiguous run that starts at the node and ends at the last node reached by
// always taking the last child. Children spans point into one block of link slots; a node's
// slots are handed out when the node is made and filled as its children are made.
//
// While building, an explicit stack holds the nodes that still wait for children, deepest on
// top; the top is always the parent of the next node in preorder. A first pass counts the
// nodes of the root's subtree, so later pairs are never read.
//
// Heights come from one pass over a subtree's run in reverse: every child stands after its
// parent, so its height is known by the time the parent is reached. The pairwise height test at
// a node holds exactly when its highest and its lowest child differ by at most one.

#include "tree/tree.h"

#include <algorithm>
#include <limits>

namespace {

// How many nodes the root's subtree has, by the same preorder walk as CheckSequence, stopping
// at the first negative child count in that walk. The count is 32-bit, as are the heights.
std::size_t CountTreeNodes(const tPole& sequence)
{
    const std::size_t pairs = sequence.size() / 2;
    const auto refuse = [] {
        throw std::invalid_argument("BuildTree: the sequence does not encode a tree");
    };
    if (pairs == 0) {
        refuse();
    }
    std::size_t visited = 0;
    std::size_t nodesToVisit = 1;
    while (nodesToVisit > 0) {
        const std::int32_t childCount = sequence[2 * visited + 1];
        if (childCount < 0) {
            throw RangeError();
        }
        ++visited;
        nodesToVisit = nodesToVisit - 1 + static_cast<std::size_t>(childCount);
        if (nodesToVisit > pairs - visited) {
            refuse();
        }
    }
    if (visited > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("BuildTree: the tree has too many nodes");
    }
    return visited;
}

// One past the last node of the subtree under `node`, in its tree's preorder run.
const tUzel* SubtreeEnd(const tUzel& node)
{
    const tUzel* last = &node;
    while (!last->children.empty()) {
        last = last->children.back();
    }
    return last + 1;
}

// A node whose children are still being made: where its next child's link goes, and how many
// children are still to come.
struct WaitingParent {
    std::uint32_t nextSlot;
    std::uint32_t childrenToCome;
};

struct HeightWalk {
    std::int32_t height;
    bool balanced;
};

// The height of `root` and, when `stopIfUnbalanced`, whether its subtree is balanced; the walk
// ends at the first node that is not.
HeightWalk WalkHeights(const tUzel& root, bool stopIfUnbalanced)
{
    const tUzel* const begin = &root;
    const auto size = static_cast<std::size_t>(SubtreeEnd(root) - begin);
    // Every slot is written before it is read: children come after their parent.
    const auto heights = std::make_unique_for_overwrite<std::int32_t[]>(size);
    for (std::size_t k = size; k-- > 0;) {
        std::int32_t highest = 0;
        std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
        for (const tUzel* child : begin[k].children) {
            const std::int32_t height = heights[static_cast<std::size_t>(child - begin)];
            highest = std::max(highest, height);
            lowest = std::min(lowest, height);
        }
        // A leaf leaves `lowest` at its maximum, which passes the test.
        if (stopIfUnbalanced && highest - lowest > 1) {
            return {0, false};
        }
        heights[k] = highest + 1;
    }
    return {heights[0], true};
}

} // namespace

RangeError::RangeError() : std::runtime_error("Range check error") {}

tStrom BuildTree(const tPole& sequence)
{
    const std::size_t nodeCount = CountTreeNodes(sequence);
    tStrom tree;
    tree.nodes.resize(nodeCount);
    tree.links = std::make_unique_for_overwrite<tUzel*[]>(nodeCount - 1);
    // Raw pointers: stores of links through the vector itself would make the compiler reload
    // its bounds after every one.
    tUzel* const nodes = tree.nodes.data();
    tUzel** const links = tree.links.get();
    std::uint32_t freeSlot = 0;
    std::vector<WaitingParent> waiting;
    for (std::size_t k = 0; k < nodeCount; ++k) {
        const auto count = static_cast<std::uint32_t>(sequence[2 * k + 1]);
        nodes[k] = {sequence[2 * k], {links + freeSlot, count}};
        freeSlot += count;
        if (k > 0) {
            WaitingParent& parent = waiting.back();
            links[parent.nextSlot++] = nodes + k;
            if (--parent.childrenToCome == 0) {
                waiting.pop_back();
            }
        }
        if (count > 0) {
            waiting.push_back({freeSlot - count, count});
        }
    }
    return tree;
}

std::int32_t TreeHeight(const tUzel& node, std::int32_t depth)
{
    const std::int32_t height = WalkHeights(node, false).height;
    if (depth > std::numeric_limits<std::int32_t>::max() - height) {
        throw std::overflow_error("TreeHeight: the height does not fit in 32 bits");
    }
    return depth + height;
}

bool IsBalanced(const tUzel& node)
{
    return WalkHeights(node, true).balanced;
}
