// Where two trees first part.
//
// Layout (see tStrom): the descendants of a node are one run of slots, its children first and
// then the runs of their descendants in the preorder of their parents. That run is fixed by the
// subtree's shape and labels alone, so two subtrees are the same exactly when their roots agree
// and their runs hold, slot by slot, the same labels and child counts: a plain scan, with no
// stack and no recursion. The descendants of child k of a node p are the slots from
// p.children[k].children.begin() up to the next child's children.begin(), and for the last
// child up to the end of p's run.
//
// The pair where the trees part is the first in preorder that differs. Up to the first slot where
// the two runs of descendants differ, the trees have the same shape and each slot stands for the
// same node in both; a node's children come before the runs of all their descendants, so the
// slot of a child that differs may come before an earlier sibling's descendant that differs,
// and is taken only once those are seen to agree. So it is found by a descent from the roots
// along the first slot that differs, each scan of slots starting after the slot the one before
// it stopped at: one pass over the slots up to the pair, and nothing kept per node. Every pair
// before it agrees, so it stands at the same preorder number in both trees. At a pair whose
// child counts differ the children are compared as subtrees, from the first child on and from
// the last child back, each child's subtree at most once from each side; the two sides never
// pass each other.

#include "explain/parting.h"

#include "explain/preorder.h"

#include <algorithm>

namespace {

bool SamePair(const tUzel& first, const tUzel& second)
{
    return first.value == second.value && first.children.size() == second.children.size();
}

bool SameRuns(const tUzel* first, const tUzel* firstEnd, const tUzel* second,
              const tUzel* secondEnd)
{
    return firstEnd - first == secondEnd - second && std::equal(first, firstEnd, second, SamePair);
}

// The children of one node, with where each child's descendants lie.
class Children {
public:
    Children(const tUzel& node, std::size_t number)
        : children_(node.children), end_(EndOfDescendants(node)), number_(number)
    {
    }

    std::size_t size() const { return children_.size(); }
    const tUzel* DescendantsBegin(std::size_t k) const { return children_[k].children.begin(); }
    const tUzel* DescendantsEnd(std::size_t k) const
    {
        return k + 1 < size() ? children_[k + 1].children.begin() : end_;
    }

    // Whether child `k` here and child `j` of `other` are the same subtrees.
    bool SameChild(std::size_t k, const Children& other, std::size_t j) const
    {
        return SamePair(children_[k], other.children_[j]) &&
               SameRuns(DescendantsBegin(k), DescendantsEnd(k), other.DescendantsBegin(j),
                        other.DescendantsEnd(j));
    }

    // The preorder numbers of the first node of children [range.begin, range.end) and of their
    // last node in preorder; {0, 0} for an empty range. Child k's number is the node's own, one
    // for each child before it, and the descendants of those children.
    NodeRange Numbers(ChildRange range) const
    {
        if (range.size() == 0) {
            return {};
        }
        const tUzel* const first = DescendantsBegin(0);
        const auto before = [&](std::size_t k) {
            return number_ + k + static_cast<std::size_t>(DescendantsBegin(k) - first);
        };
        const std::size_t after =
            number_ + range.end + static_cast<std::size_t>(DescendantsEnd(range.end - 1) - first);
        return {before(range.begin) + 1, after};
    }

private:
    const ChildNodes& children_;
    const tUzel* end_;
    std::size_t number_;
};

TreeParting ChildrenParting(const tUzel& first, const tUzel& second, std::size_t number)
{
    const Children firstChildren(first, number);
    const Children secondChildren(second, number);
    const std::size_t common = std::min(firstChildren.size(), secondChildren.size());
    std::size_t left = 0;
    while (left < common && firstChildren.SameChild(left, secondChildren, left)) {
        ++left;
    }
    std::size_t right = 0;
    while (left + right < common &&
           firstChildren.SameChild(firstChildren.size() - 1 - right, secondChildren,
                                   secondChildren.size() - 1 - right)) {
        ++right;
    }
    TreeParting parting;
    parting.kind = PartingKind::Children;
    parting.first = &first;
    parting.second = &second;
    parting.number = number;
    parting.firstRun = {left, firstChildren.size() - right};
    parting.secondRun = {left, secondChildren.size() - right};
    parting.firstRunNodes = firstChildren.Numbers(parting.firstRun);
    parting.secondRunNodes = secondChildren.Numbers(parting.secondRun);
    return parting;
}

TreeParting PairParting(const tUzel& first, const tUzel& second, std::size_t number)
{
    if (first.value != second.value) {
        TreeParting parting;
        parting.kind = PartingKind::Labels;
        parting.first = &first;
        parting.second = &second;
        parting.number = number;
        return parting;
    }
    return ChildrenParting(first, second, number);
}

} // namespace

TreeParting FirstParting(const tStrom& firstTree, const tStrom& secondTree)
{
    const tUzel& firstRoot = firstTree.nodes.front();
    const tUzel& secondRoot = secondTree.nodes.front();
    if (!SamePair(firstRoot, secondRoot)) {
        return PairParting(firstRoot, secondRoot, 1);
    }
    // The root's descendants are every slot after it. Slots are compared with the slot at the
    // same offset of the other tree's run.
    const tUzel* const firstBegin = firstRoot.children.begin();
    const tUzel* const firstEnd = firstTree.nodes.data() + firstTree.nodes.size();
    const tUzel* const secondBegin = secondRoot.children.begin();
    const tUzel* const secondEnd = secondTree.nodes.data() + secondTree.nodes.size();
    const auto firstDiffering = [&](const tUzel* from, const tUzel* to) {
        return std::mismatch(from, to, secondBegin + (from - firstBegin), secondEnd, SamePair)
            .first;
    };
    const tUzel* differs = firstDiffering(firstBegin, firstEnd);
    if (differs == firstEnd) {
        // A run is whole once its counts are read, so neither run can be the start of a
        // longer other one: both ended together, and the trees are the same.
        return {};
    }
    // Down from the roots. At p, which agrees with its counterpart, `differs` lies among p's
    // descendants and every slot of them before it agrees: the children before the one on its
    // path agree, descendants and all. So up to `differs` the two trees' slots stand for the
    // same nodes, and p's counterpart is the slot at p's offset.
    const auto counterpart = [&](const tUzel& node) -> const tUzel& {
        return &node == &firstRoot ? secondRoot : secondBegin[&node - firstBegin];
    };
    const tUzel* p = &firstRoot;
    std::size_t number = 1;
    while (true) {
        // An only child that is not the slot holds it among its descendants, and is the next
        // node in preorder: along a chain the descent needs no search.
        while (p->children.size() == 1 && p->children.begin() != differs) {
            p = p->children.begin();
            ++number;
        }
        const ChildNodes& children = p->children;
        const tUzel* const descendants = children.front().children.begin();
        if (differs < descendants) {
            // A child's own pair differs; the descendants of the children before it, which
            // follow all of p's children in the run, are compared only now, from after it.
            const auto k = static_cast<std::size_t>(differs - children.begin());
            const tUzel* const before = children[k].children.begin();
            const tUzel* const below = firstDiffering(descendants, before);
            if (below == before) {
                return PairParting(children[k], counterpart(children[k]),
                                   ChildNumber(number, children, k));
            }
            differs = below;
        }
        const std::size_t k = ChildHolding(*p, *differs);
        number = ChildNumber(number, children, k);
        p = &children[k];
    }
}

bool SameSubtrees(const tUzel& first, const tUzel& second)
{
    return SamePair(first, second) && SameRuns(first.children.begin(), EndOfDescendants(first),
                                               second.children.begin(), EndOfDescendants(second));
}

bool SameSiblings(const ChildNodes& first, std::size_t firstBegin, const ChildNodes& second,
                  std::size_t secondBegin, std::size_t count)
{
    if (count == 0) {
        return true;
    }
    const tUzel* const firstChildren = first.begin() + firstBegin;
    const tUzel* const secondChildren = second.begin() + secondBegin;
    return std::equal(firstChildren, firstChildren + count, secondChildren, SamePair) &&
           SameRuns(firstChildren->children.begin(), EndOfDescendants(firstChildren[count - 1]),
                    secondChildren->children.begin(), EndOfDescendants(secondChildren[count - 1]));
}
