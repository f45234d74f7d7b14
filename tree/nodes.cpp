// Building node trees from sequences, and their heights and balance.
//
// Layout: BuildTree walks the sequence in preorder and, at each node, hands out the next
// nodes.size() slots still free, one per child, as that node's run of children; the root takes
// slot 0. So the runs follow the preorder of their parents, every node stands after its parent,
// and the descendants of a node are the slots handed out while its subtree is walked: one run.
// A leaf's children span starts at the next free slot, so the last leaf of a subtree in preorder
// marks where that subtree's descendants end.
//
// While building, an explicit stack holds the nodes that still wait for children, deepest on
// top, each with the slot of its next child; the top is always the parent of the next node in
// preorder (the root's parent is a stand-in). A first pass counts the nodes of the root's subtree,
// so later pairs are never read.
//
// Heights come from one pass over a node's run of descendants in reverse: every child stands
// after its parent, so its height is known by the time the parent is reached. The pairwise
// height test at a node holds exactly when its highest and its lowest child differ by at most
// one. The build that also tests the balance takes each height instead as the subtree under it
// is completed, from the heights of its children kept on the stack of open parents.

#include "tree/tree.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <vector>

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

// The descendants of `node` in its tree's node array: from its first child up to the first slot
// after the run of the last node of its subtree in preorder.
std::span<const tUzel> Descendants(const tUzel& node)
{
    const tUzel* last = &node;
    while (!last->children.empty()) {
        last = &last->children.back();
    }
    const tUzel* const begin = node.children.begin();
    return {begin, static_cast<std::size_t>(last->children.begin() - begin)};
}

// A node whose children are still being made: the slot of its next child, and how many
// children are still to come.
struct WaitingParent {
    std::uint32_t nextSlot;
    std::uint32_t childrenToCome;
};

struct HeightWalk {
    std::int32_t height;
    bool balanced;
};

// The height and balance test at one node whose children's heights lie side by side from
// `heights`.
HeightWalk NodeHeight(const std::int32_t* heights, std::size_t count)
{
    std::int32_t highest = 0;
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    for (std::size_t k = 0; k < count; ++k) {
        highest = std::max(highest, heights[k]);
        lowest = std::min(lowest, heights[k]);
    }
    // A leaf leaves `lowest` at its maximum, which passes the test.
    return {highest + 1, highest - lowest <= 1};
}

// The height of `root` and, when `stopIfUnbalanced`, whether its subtree is balanced; the walk
// ends at the first node that is not.
HeightWalk WalkHeights(const tUzel& root, bool stopIfUnbalanced)
{
    const std::span<const tUzel> run = Descendants(root);
    const tUzel* const begin = run.data();
    // Every slot is written before it is read: children come after their parent.
    BlockVector<std::int32_t> heights(run.size());
    for (std::size_t k = run.size(); k-- > 0;) {
        const ChildNodes& children = run[k].children;
        const HeightWalk node =
            NodeHeight(heights.data() + (children.begin() - begin), children.size());
        if (stopIfUnbalanced && !node.balanced) {
            return {0, false};
        }
        heights[k] = node.height;
    }
    const HeightWalk top = NodeHeight(heights.data(), root.children.size());
    return {top.height, top.balanced || !stopIfUnbalanced};
}

// The tree of the first `nodeCount` pairs of `sequence`, which are the root's subtree and hold
// no negative count.
tStrom BuildTreeOf(const tPole& sequence, std::size_t nodeCount)
{
    tStrom tree;
    tree.nodes.resize(nodeCount);
    // A raw pointer: stores through the vector itself would make the compiler reload its bounds
    // after every one.
    tUzel* const nodes = tree.nodes.data();
    // The top of the stack, the parent of the next node, stays in `next` and `toCome`; the
    // entries below it lie in `waiting`, whose entry 0 is a stand-in below the root's stand-in
    // parent. No more parents can wait than there are nodes. Each step reads the entry below the
    // top and writes the top to the free entry above it, then selects what the step needs
    // instead of branching: the irregular child counts of most trees would keep mispredicting
    // branches. A node that takes its parent's place (the parent's last child, with children of
    // its own) moves nothing, so a chain never waits on the entry it has just written.
    // Left uninitialised, as make_unique_for_overwrite would leave it; not every standard
    // library has that yet.
    const std::unique_ptr<WaitingParent[]> waiting(new WaitingParent[nodeCount + 1]);
    waiting[0] = {0, 0};
    std::size_t below = 1;
    std::uint32_t next = 0;
    std::uint32_t toCome = 1;
    std::uint32_t freeSlot = 1;
    for (std::size_t k = 0; k < nodeCount; ++k) {
        const std::uint32_t slot = next++;
        const bool parentDone = --toCome == 0;
        const auto count = static_cast<std::uint32_t>(sequence[2 * k + 1]);
        nodes[slot] = {sequence[2 * k], {nodes + freeSlot, count}};
        const bool isParent = count != 0;
        const WaitingParent grandparent = waiting[below - 1];
        waiting[below] = {next, toCome};
        below = below + (isParent && !parentDone ? 1 : 0) - (parentDone && !isParent ? 1 : 0);
        next = isParent ? freeSlot : parentDone ? grandparent.nextSlot : next;
        toCome = isParent ? count : parentDone ? grandparent.childrenToCome : toCome;
        freeSlot += count;
    }
    return tree;
}

// A node of two or more children whose subtree is still being built: the slot of its next child,
// how many of its children are not yet complete, the highest and lowest heights among those that
// are, and how many nodes of a single child stand between it and the node being built. A node
// of one child is as high as its child plus one and balanced whatever that child is, so such
// nodes are only counted: a chain takes one entry.
struct OpenParent {
    std::uint32_t nextSlot;
    std::uint32_t toComplete;
    std::int32_t highest;
    std::int32_t lowest;
    std::int32_t singles;
};

// BuildTreeOf with the balance test made on the way: a node's subtree is complete when its last
// leaf in preorder is built, and its height then goes up to its parent, O(1) per node beyond the
// build. `balanced` tells whether every node's children differ in height by at most one.
tStrom BuildBalancedTreeOf(const tPole& sequence, std::size_t nodeCount, bool& balanced)
{
    tStrom tree;
    tree.nodes.resize(nodeCount);
    tUzel* const nodes = tree.nodes.data();
    // Every open parent has a child off the path from the root, so at most half the nodes are
    // open at once; entry 0 is the root's stand-in parent, which waits for one child more than
    // it has and so is never completed. Left uninitialised, as in BuildTreeOf.
    const std::unique_ptr<OpenParent[]> open(new OpenParent[nodeCount / 2 + 2]);
    constexpr std::int32_t kNoHeight = std::numeric_limits<std::int32_t>::max();
    open[0] = {0, 2, 0, kNoHeight, 0};
    std::size_t top = 0;
    std::uint32_t slot = 0;
    std::uint32_t freeSlot = 1;
    bool allBalanced = true;
    for (std::size_t k = 0; k < nodeCount; ++k) {
        const auto count = static_cast<std::uint32_t>(sequence[2 * k + 1]);
        nodes[slot] = {sequence[2 * k], {nodes + freeSlot, count}};
        if (count > 1) {
            open[++top] = {freeSlot + 1, count, 0, kNoHeight, 0};
            slot = freeSlot;
        } else if (count == 1) {
            ++open[top].singles;
            slot = freeSlot;
        } else {
            std::int32_t height = 1;
            while (true) {
                OpenParent& parent = open[top];
                height += parent.singles;
                parent.singles = 0;
                parent.highest = std::max(parent.highest, height);
                parent.lowest = std::min(parent.lowest, height);
                if (--parent.toComplete != 0) {
                    break;
                }
                allBalanced = allBalanced && parent.highest - parent.lowest <= 1;
                height = parent.highest + 1;
                --top;
            }
            slot = open[top].nextSlot++;
        }
        freeSlot += count;
    }
    balanced = allBalanced;
    return tree;
}

// The number of nodes of the tree of a sequence of `shape`, which encodes one without a
// negative count.
std::size_t NodeCountOf(const SequenceShape& shape)
{
    if (!shape.encodesTree) {
        throw std::invalid_argument("BuildTree: the sequence does not encode a tree");
    }
    if (shape.negativeCount) {
        throw RangeError();
    }
    const auto nodeCount = static_cast<std::size_t>(shape.position + 1) / 2;
    if (nodeCount > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("BuildTree: the tree has too many nodes");
    }
    return nodeCount;
}

} // namespace

RangeError::RangeError() : std::runtime_error("Range check error") {}

tStrom BuildTree(const tPole& sequence)
{
    return BuildTreeOf(sequence, CountTreeNodes(sequence));
}

tStrom BuildTree(const tPole& sequence, const SequenceShape& shape)
{
    return BuildTreeOf(sequence, NodeCountOf(shape));
}

tStrom BuildTree(const tPole& sequence, const SequenceShape& shape, bool& balanced)
{
    return BuildBalancedTreeOf(sequence, NodeCountOf(shape), balanced);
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
