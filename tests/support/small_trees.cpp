// Trees here stay a few dozen nodes deep at most, so plain recursion is safe. Labels come
// mostly from a handful of small values, so that repeated labels and chance matches between
// children are common, and now and then from the ends of the 32-bit range.

#include "small_trees.h"

#include <cstddef>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

// About one label in sixteen comes from the table, at the cost of a second draw; the others are 0
// to 4.
std::int32_t RandomLabel(const Choose& choose)
{
    constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max(), -1, -7};
    if (choose(16) == 0) {
        return kExtremes[choose(4)];
    }
    return static_cast<std::int32_t>(choose(5));
}

// `budget` is shared by the whole recursion and counts the nodes still allowed; it must be at
// least 1 on entry, since a node is made before any check. Growth is depth first, so an early
// child can starve its later siblings: with a budget of 3, a root wanting two children whose first
// child grows a child of its own ends up with just that one.
SmallTree GrowTree(const Choose& choose, int& budget)
{
    SmallTree tree{RandomLabel(choose), {}};
    --budget;
    const auto wanted = static_cast<int>(choose(4));
    for (int k = 0; k < wanted && budget > 0; ++k) {
        tree.children.push_back(GrowTree(choose, budget));
    }
    return tree;
}

// Lists the nodes in preorder. The pointers lead into the `children` vectors, so an insertion or
// removal can leave them stale; EditTree changes the structure at most once and uses none of them
// afterwards.
void CollectNodes(SmallTree& tree, std::vector<SmallTree*>& nodes)
{
    nodes.push_back(&tree);
    for (SmallTree& child : tree.children) {
        CollectNodes(child, nodes);
    }
}

// The nodes that have at least one leaf child, for removing one.
void CollectLeafParents(SmallTree& tree, std::vector<SmallTree*>& parents)
{
    for (SmallTree& child : tree.children) {
        if (child.children.empty()) {
            parents.push_back(&tree);
            // Stopping at the first leaf lists a parent once, so a node with three leaves is no
            // likelier to be drawn than a node with one.
            break;
        }
    }
    for (SmallTree& child : tree.children) {
        CollectLeafParents(child, parents);
    }
}

// Writes label, child count, then the children in order: label 5 over a single leaf 7 gives "5 1 7
// 0". An empty `text` marks the root, which gets no separator before it.
void AppendText(const SmallTree& tree, const Choose* spacing, std::string& text)
{
    const auto separator = [&] {
        return std::string(spacing != nullptr ? 1 + (*spacing)(3) : 1, ' ');
    };
    if (!text.empty()) {
        text += separator();
    }
    text += std::to_string(tree.label) + separator() + std::to_string(tree.children.size());
    for (const SmallTree& child : tree.children) {
        AppendText(child, spacing, text);
    }
}

} // namespace

Choose SeededChoose(std::uint32_t seed)
{
    // The generator lives inside the returned function and advances on each call, even through a
    // const reference. A copy of the function would carry its own generator and repeat the same
    // draws, which is why the helpers pass Choose by reference or pointer.
    return [random = std::mt19937(seed)](std::uint32_t bound) mutable {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    };
}

SmallTree RandomTree(const Choose& choose, int maxNodes)
{
    int budget = 1 + static_cast<int>(choose(static_cast<std::uint32_t>(maxNodes)));
    return GrowTree(choose, budget);
}

// The first child gets height - 1 and the others that or one less, so the tree reaches exactly
// `height` and sibling heights differ by at most one. At height 3 the first child has height 2 and
// the rest 2 or 1; at height 2 all children are leaves.
SmallTree RandomBalancedTree(const Choose& choose, int height, int maxChildren)
{
    SmallTree tree{RandomLabel(choose), {}};
    if (height <= 1) {
        return tree;
    }
    const auto count = 1 + static_cast<int>(choose(static_cast<std::uint32_t>(maxChildren)));
    for (int k = 0; k < count; ++k) {
        // One child keeps the full height; the others may be one lower.
        const int childHeight =
            k == 0 || height == 2 ? height - 1 : height - 1 - static_cast<int>(choose(2));
        tree.children.push_back(RandomBalancedTree(choose, childHeight, maxChildren));
    }
    // The tallest child need not come first.
    std::swap(tree.children.front(), tree.children[choose(static_cast<std::uint32_t>(count))]);
    return tree;
}

void EditTree(SmallTree& tree, const Choose& choose)
{
    std::vector<SmallTree*> nodes;
    CollectNodes(tree, nodes);
    // Any node can come up, the root included, and two calls may return the same one.
    const auto pick = [&] { return nodes[choose(static_cast<std::uint32_t>(nodes.size()))]; };
    switch (choose(6)) {
    case 0:
        pick()->label = RandomLabel(choose);
        break;
    case 4: {
        // A whole subtree removed.
        SmallTree* parent = pick();
        // On a leaf this edit changes nothing. Only children are erased, so the root always stays.
        if (!parent->children.empty()) {
            const auto at = choose(static_cast<std::uint32_t>(parent->children.size()));
            parent->children.erase(parent->children.begin() + at);
        }
        break;
    }
    case 5: {
        // A copy of a subtree put in among its siblings, so that equal subtrees stand side by
        // side.
        SmallTree* parent = pick();
        if (!parent->children.empty()) {
            const auto size = static_cast<std::uint32_t>(parent->children.size());
            // The copy is taken before the insertion, which shifts or reallocates the very vector
            // it comes from.
            const SmallTree copy = parent->children[choose(size)];
            parent->children.insert(parent->children.begin() + choose(size + 1), copy);
        }
        break;
    }
    case 1: {
        SmallTree* one = pick();
        SmallTree* other = pick();
        std::swap(one->label, other->label);
        break;
    }
    case 2: {
        SmallTree* parent = pick();
        // One slot more than there are children, so that the leaf can also go last, or into a node
        // that had none.
        const auto at = choose(static_cast<std::uint32_t>(parent->children.size() + 1));
        parent->children.insert(parent->children.begin() + at, SmallTree{RandomLabel(choose), {}});
        break;
    }
    default: {
        std::vector<SmallTree*> parents;
        CollectLeafParents(tree, parents);
        // Only a root standing alone has no leaf below it; the tree then stays as it is.
        if (parents.empty()) {
            break;
        }
        SmallTree* parent = parents[choose(static_cast<std::uint32_t>(parents.size()))];
        std::vector<std::size_t> leaves;
        for (std::size_t k = 0; k < parent->children.size(); ++k) {
            if (parent->children[k].children.empty()) {
                leaves.push_back(k);
            }
        }
        // `leaves` cannot be empty here, because CollectLeafParents lists only nodes with a leaf
        // child.
        const std::size_t leaf = leaves[choose(static_cast<std::uint32_t>(leaves.size()))];
        parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(leaf));
        break;
    }
    }
}

std::string SmallTreeText(const SmallTree& tree, const Choose* spacing)
{
    std::string text;
    AppendText(tree, spacing, text);
    return text;
}

void EditText(std::string& text, const Choose& choose)
{
    switch (choose(3)) {
    case 0: {
        // The space goes with the token: "4 1 7 0" becomes "4 1 7". A text without spaces becomes
        // empty.
        const auto lastSpace = text.rfind(' ');
        text.erase(lastSpace == std::string::npos ? 0 : lastSpace);
        break;
    }
    case 1:
        text += ' ' + std::to_string(static_cast<int>(choose(3)));
        break;
    default: {
        // The last token is a child count whenever the text still encodes pairs.
        const auto lastSpace = text.rfind(' ');
        // Here the space is kept for the new token: "4 0" becomes "4 -1" or "4 -2".
        text.erase(lastSpace == std::string::npos ? 0 : lastSpace + 1);
        text += "-" + std::to_string(1 + choose(2));
        break;
    }
    }
}

TextPair RelatedTexts(const SmallTree& base, const Choose& choose, std::uint32_t maxEdits,
                      bool randomSpacing)
{
    SmallTree edited = base;
    // Zero edits are possible, and an edit may change nothing, so pairs of equal trees occur too.
    for (auto edits = choose(maxEdits + 1); edits > 0; --edits) {
        EditTree(edited, choose);
    }
    const Choose* spacing = randomSpacing ? &choose : nullptr;
    // Braced initialisers are evaluated left to right, so the spacing draws for `base` come before
    // those for `edited` and a seed reproduces the same pair.
    TextPair texts{SmallTreeText(base, spacing), SmallTreeText(edited, spacing)};
    if (choose(8) == 0) {
        EditText(choose(2) == 0 ? texts.first : texts.second, choose);
    }
    if (choose(2) == 0) {
        std::swap(texts.first, texts.second);
    }
    return texts;
}

std::string Outcome(Comparison compare, const std::string& first, const std::string& second)
{
    // Only std::runtime_error becomes text; any other exception passes through to the caller.
    try {
        return compare(first, second);
    } catch (const std::runtime_error& error) {
        return std::string("error: ") + error.what();
    }
}

namespace {

SmallTree GrowLabelledTree(const Choose& choose, int& budget, std::uint32_t labels)
{
    SmallTree tree{static_cast<std::int32_t>(choose(labels)), {}};
    --budget;
    const auto wanted = static_cast<int>(choose(4));
    for (int k = 0; k < wanted && budget > 0; ++k) {
        tree.children.push_back(GrowLabelledTree(choose, budget, labels));
    }
    return tree;
}

// A node with its parent (null for the root) and its index there.
struct NodeInTree {
    SmallTree* node;
    SmallTree* parent;
    std::size_t index;
};

// The root comes first in the list, with a null parent; EditSubtree relies on this to leave it out
// of removals and moves.
void CollectPlaces(SmallTree& tree, SmallTree* parent, std::size_t index,
                   std::vector<NodeInTree>& nodes)
{
    nodes.push_back({&tree, parent, index});
    for (std::size_t k = 0; k < tree.children.size(); ++k) {
        CollectPlaces(tree.children[k], &tree, k, nodes);
    }
}

std::vector<NodeInTree> Places(SmallTree& tree)
{
    std::vector<NodeInTree> nodes;
    CollectPlaces(tree, nullptr, 0, nodes);
    return nodes;
}

// Puts `subtree` among the children of a node drawn from `tree`, at a slot drawn too.
void Insert(SmallTree& tree, SmallTree subtree, const Choose& choose)
{
    // The places are collected afresh, so this is sound after an earlier removal, and a detached
    // `subtree` cannot be chosen as its own parent.
    const std::vector<NodeInTree> nodes = Places(tree);
    SmallTree& parent = *nodes[choose(static_cast<std::uint32_t>(nodes.size()))].node;
    const auto slot =
        static_cast<std::ptrdiff_t>(choose(static_cast<std::uint32_t>(parent.children.size() + 1)));
    parent.children.insert(parent.children.begin() + slot, std::move(subtree));
}

} // namespace

SmallTree RandomLabelledTree(const Choose& choose, int maxNodes, std::uint32_t labels)
{
    // Unlike RandomTree, the budget is the full `maxNodes`; the tree is smaller only where the
    // drawn child counts stop its growth early.
    int budget = maxNodes;
    return GrowLabelledTree(choose, budget, labels);
}

void EditSubtree(SmallTree& tree, const Choose& choose, std::uint32_t labels)
{
    std::vector<NodeInTree> nodes = Places(tree);
    // Kinds 1 (remove) and 3 (move) need a node besides the root, so a lone root gets only 0 or 2.
    const std::uint32_t kind = nodes.size() > 1 ? choose(4) : choose(2) * 2;
    if (kind == 0) {
        SmallTree& node = *nodes[choose(static_cast<std::uint32_t>(nodes.size()))].node;
        // Draws from one value fewer and steps over the present label: with 5 labels and label 2,
        // draws 0, 1, 2, 3 give 0, 1, 3, 4. `labels` must be at least 2, or the bound would be 0.
        const auto other = static_cast<std::int32_t>(choose(labels - 1));
        node.label = other >= node.label ? other + 1 : other;
        return;
    }
    if (kind == 2) {
        int budget = 1 + static_cast<int>(choose(3));
        Insert(tree, GrowLabelledTree(choose, budget, labels), choose);
        return;
    }
    const NodeInTree chosen = nodes[1 + choose(static_cast<std::uint32_t>(nodes.size() - 1))];
    // The subtree is moved out before the erase destroys its slot. From the erase on, the pointers
    // in `nodes` may be stale.
    SmallTree subtree = std::move(*chosen.node);
    chosen.parent->children.erase(chosen.parent->children.begin() +
                                  static_cast<std::ptrdiff_t>(chosen.index));
    if (kind == 3) {
        // The drawn slot may be the one it came from, which leaves the tree unchanged.
        Insert(tree, std::move(subtree), choose);
    }
}
