// Nodes are read into arrays indexed by preorder number, so a subtree is the run of numbers
// from its root to its root plus its size less one, and deleting one is marking that run.

#include "support/difference_check.h"

#include "support/tree_text.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

// Checks a list of differences against the two texts it describes, by reading each text into
// preorder arrays and testing the entries on those. The first pass tests each entry alone: its
// fields against the arrays, then its place in tree 1 against the entry before. The second pass
// runs just when the whole list was kept: it marks what the entries delete, then walks the two
// remaining trees in step. The first pass must come first, because marking and walking index the
// arrays with node and slot numbers that it has bounded. The result is the first problem found as
// text, or an empty string.
struct CheckedTree {
    // Indexed by preorder number; index 0 stands for no node.
    std::vector<std::int64_t> label{0};
    std::vector<TextSpan> labelSpan{{}};
    std::vector<TextSpan> countSpan{{}};
    std::vector<std::size_t> parent{0};
    // Position among the parent's children, from 0; the root has parent 0 and slot 0.
    std::vector<std::size_t> slot{0};
    // Counts the node itself, so a leaf has size 1.
    std::vector<std::size_t> size{0};
    std::vector<std::vector<std::size_t>> children{{}};

    std::size_t Nodes() const { return label.size() - 1; }
    bool Has(std::size_t node) const { return node >= 1 && node <= Nodes(); }
    // The end of the last count of the subtree of `node`.
    std::size_t SubtreeEnd(std::size_t node) const { return countSpan[node + size[node] - 1].end; }
};

// Reads one pass of label and count pairs, with a stack in place of recursion. "1 2 5 0 7 0" gives
// node 1 with children 2 and 3, slots 0 and 1, and sizes 3, 1, 1. Reading stops once the first
// tree is complete.
CheckedTree ReadTree(std::string_view text)
{
    const std::vector<TextSpan> spans = SplitTokens(text);
    const tPole numbers = ParseSequence(text);
    CheckedTree tree;
    // The nodes still waiting for children: their numbers and how many they still wait for.
    std::vector<std::pair<std::size_t, std::int64_t>> waiting;
    for (std::size_t pair = 0; 2 * pair + 1 < numbers.size(); ++pair) {
        const std::size_t node = pair + 1;
        std::size_t parent = 0;
        if (!waiting.empty()) {
            parent = waiting.back().first;
            --waiting.back().second;
        } else if (node > 1) {
            break;
        }
        tree.label.push_back(numbers[2 * pair]);
        tree.labelSpan.push_back(spans[2 * pair]);
        tree.countSpan.push_back(spans[2 * pair + 1]);
        tree.parent.push_back(parent);
        // Taken before the node joins its parent's children, so the number of children so far is
        // its slot.
        tree.slot.push_back(parent == 0 ? 0 : tree.children[parent].size());
        tree.size.push_back(1);
        tree.children.emplace_back();
        if (parent != 0) {
            tree.children[parent].push_back(node);
        }
        // Exhausted parents leave before this node is pushed above them; otherwise the top of the
        // stack would not be the parent of the next node read.
        while (!waiting.empty() && waiting.back().second == 0) {
            waiting.pop_back();
        }
        if (numbers[2 * pair + 1] > 0) {
            waiting.emplace_back(node, numbers[2 * pair + 1]);
        }
    }
    // Children have higher numbers than their parents, so going downwards each size is final
    // before it is added to the parent's. Node 1 has no parent to add to.
    for (std::size_t node = tree.Nodes(); node > 1; --node) {
        tree.size[tree.parent[node]] += tree.size[node];
    }
    return tree;
}

// Labels and child counts in preorder determine a tree, so comparing the two runs number by number
// is enough and needs no recursion. The equal sizes tested first keep both runs within their
// subtrees.
bool SameSubtree(const CheckedTree& a, std::size_t x, const CheckedTree& b, std::size_t y)
{
    if (a.size[x] != b.size[y]) {
        return false;
    }
    for (std::size_t k = 0; k < a.size[x]; ++k) {
        if (a.label[x + k] != b.label[y + k] ||
            a.children[x + k].size() != b.children[y + k].size()) {
            return false;
        }
    }
    return true;
}

// Tells whether a side names a node itself, or a slot or run among the children of `side.node`. A
// removed subtree is a node in tree 1 and an empty slot in tree 2; an added one is the reverse.
bool IsSubtreeSide(ChangeKind kind, bool firstSide)
{
    switch (kind) {
    case ChangeKind::ChangedLabel:
    case ChangeKind::Moved:
        return true;
    case ChangeKind::Removed:
        return firstSide;
    case ChangeKind::Added:
        return !firstSide;
    case ChangeKind::ReplacedRun:
        return false;
    }
    return false;
}

// What is wrong with one side of an entry, or "".
std::string SideProblem(const CheckedTree& tree, ChangeKind kind, bool firstSide,
                        const ChangeSide& side)
{
    // Must come first: everything below indexes the arrays by this number.
    if (!tree.Has(side.node)) {
        return "no node " + std::to_string(side.node);
    }
    if (side.label != tree.label[side.node]) {
        return "label of node " + std::to_string(side.node);
    }
    if (IsSubtreeSide(kind, firstSide)) {
        if (side.parent != tree.parent[side.node] || side.slot != tree.slot[side.node] ||
            side.slotEnd != side.slot + 1) {
            return "parent or slot of node " + std::to_string(side.node);
        }
        if (kind == ChangeKind::ChangedLabel) {
            return side.span == tree.labelSpan[side.node] ? "" : "label's span";
        }
        if (side.size != tree.size[side.node]) {
            return "size of node " + std::to_string(side.node);
        }
        // From the label's first byte to the end of the last count: in "1 2 5 0 7 0", node 2 spans
        // [4, 7) and node 1 spans [0, 11).
        const TextSpan span{tree.labelSpan[side.node].begin, tree.SubtreeEnd(side.node)};
        return side.span == span ? "" : "subtree's span";
    }
    const std::vector<std::size_t>& children = tree.children[side.node];
    // Here the node is the parent whose children are meant, so both fields name it. A replaced run
    // alone may cover children; the other kinds must give an empty slot.
    if (side.parent != side.node || side.slotEnd < side.slot || side.slotEnd > children.size() ||
        (kind != ChangeKind::ReplacedRun && side.slotEnd != side.slot)) {
        return "slots of node " + std::to_string(side.node);
    }
    std::size_t size = 0;
    for (std::size_t k = side.slot; k < side.slotEnd; ++k) {
        size += tree.size[children[k]];
    }
    if (side.size != size) {
        return "run's size";
    }
    TextSpan span;
    // An empty slot has a span of no width, at the label of the child it stands before or, after
    // the last child, at the end of the parent's subtree. In "1 2 5 0 7 0", slot 1 of node 1 is
    // [8, 8) and slot 2 is [11, 11).
    if (side.slot == side.slotEnd) {
        const std::size_t at = side.slot < children.size()
                                   ? tree.labelSpan[children[side.slot]].begin
                                   : tree.SubtreeEnd(side.node);
        span = {at, at};
    } else {
        span = {tree.labelSpan[children[side.slot]].begin,
                tree.SubtreeEnd(children[side.slotEnd - 1])};
    }
    return side.span == span ? "" : "slot's span";
}

// Where an entry stands in the preorder of tree 1: a node's number, or for a slot the number
// of the child it stands before (one past the node's subtree after its last child).
std::size_t PlaceInFirst(const CheckedTree& tree, const Change& change)
{
    const ChangeSide& side = change.first;
    if (IsSubtreeSide(change.kind, true)) {
        return side.node;
    }
    const std::vector<std::size_t>& children = tree.children[side.node];
    // With a root of size 3, the slot after its last child gives 1 + 3 = 4, the number a further
    // node there would get.
    return side.slot < children.size() ? children[side.slot] : side.node + tree.size[side.node];
}

// Marks the nodes an entry deletes from one tree.
void Delete(const CheckedTree& tree, ChangeKind kind, bool firstSide, const ChangeSide& side,
            std::vector<bool>& deleted)
{
    const auto subtree = [&](std::size_t node) {
        for (std::size_t k = 0; k < tree.size[node]; ++k) {
            deleted[node + k] = true;
        }
    };
    // Tested before the subtree case, which also covers this kind and would delete the relabelled
    // node with all below it.
    if (kind == ChangeKind::ChangedLabel) {
        return;
    }
    if (IsSubtreeSide(kind, firstSide)) {
        subtree(side.node);
    } else {
        // An empty slot runs this loop zero times and deletes nothing.
        for (std::size_t k = side.slot; k < side.slotEnd; ++k) {
            subtree(tree.children[side.node][k]);
        }
    }
}

} // namespace

std::string DifferencesProblem(std::string_view first, std::string_view second,
                               const Differences& differences)
{
    const CheckedTree a = ReadTree(first);
    const CheckedTree b = ReadTree(second);
    const std::vector<Change>& changes = differences.changes;
    // The list may be cut at the limit, but the total still counts the entries left out.
    if (changes.size() != std::min(differences.total, kKeptChanges)) {
        return "kept " + std::to_string(changes.size()) + " of " +
               std::to_string(differences.total);
    }
    std::size_t place = 0;
    for (std::size_t e = 0; e < changes.size(); ++e) {
        const Change& change = changes[e];
        const std::string at = "entry " + std::to_string(e + 1) + ": ";
        for (const bool firstSide : {true, false}) {
            const std::string problem = SideProblem(firstSide ? a : b, change.kind, firstSide,
                                                    firstSide ? change.first : change.second);
            if (!problem.empty()) {
                return at + (firstSide ? "tree 1, " : "tree 2, ") + problem;
            }
        }
        if (change.kind == ChangeKind::ChangedLabel && change.first.label == change.second.label) {
            return at + "the labels agree";
        }
        if (change.kind == ChangeKind::Moved &&
            !SameSubtree(a, change.first.node, b, change.second.node)) {
            return at + "moved subtrees differ";
        }
        const std::size_t here = PlaceInFirst(a, change);
        // Equal places are allowed: several subtrees added at one slot share a place, as do an
        // addition before a node and a change of that node.
        if (here < place) {
            return at + "out of preorder";
        }
        place = here;
    }
    // A cut list cannot account for every difference, so completeness is not tested.
    if (differences.total > changes.size()) {
        return "";
    }
    std::vector<bool> deletedA(a.Nodes() + 1, false);
    std::vector<bool> deletedB(b.Nodes() + 1, false);
    std::set<std::pair<std::size_t, std::size_t>> relabelled;
    for (const Change& change : changes) {
        Delete(a, change.kind, true, change.first, deletedA);
        Delete(b, change.kind, false, change.second, deletedB);
        if (change.kind == ChangeKind::ChangedLabel) {
            relabelled.emplace(change.first.node, change.second.node);
        }
    }
    // The walk below starts from the pair of roots, so both must remain.
    if (deletedA[1] || deletedB[1]) {
        return "a root deleted";
    }
    std::set<std::pair<std::size_t, std::size_t>> differing;
    std::vector<std::pair<std::size_t, std::size_t>> pairs{{1, 1}};
    while (!pairs.empty()) {
        const auto [x, y] = pairs.back();
        pairs.pop_back();
        if (a.label[x] != b.label[y]) {
            differing.emplace(x, y);
        }
        // Children left are paired by order, not by slot. If tree 1 has children 2, 3, 4 with 3
        // deleted and tree 2 has 2, 3, the pairs are (2, 2) and (4, 3). Skipping a deleted child
        // also skips its whole subtree.
        std::vector<std::size_t> left;
        std::vector<std::size_t> right;
        for (const std::size_t child : a.children[x]) {
            if (!deletedA[child]) {
                left.push_back(child);
            }
        }
        for (const std::size_t child : b.children[y]) {
            if (!deletedB[child]) {
                right.push_back(child);
            }
        }
        // Equal counts at each pair reached mean equal shapes, and keep the pairing below within
        // both lists.
        if (left.size() != right.size()) {
            return "left after the deletions, node " + std::to_string(x) + " of tree 1 has " +
                   std::to_string(left.size()) + " children, node " + std::to_string(y) +
                   " of tree 2 " + std::to_string(right.size());
        }
        for (std::size_t k = 0; k < left.size(); ++k) {
            pairs.emplace_back(left[k], right[k]);
        }
    }
    // Fails both ways: for a differing pair that no entry lists, and for a listed pair that the
    // walk never matched up. Sets make the order of the walk irrelevant.
    if (differing != relabelled) {
        return "the labels left differ elsewhere than the changed labels say";
    }
    return "";
}
