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
// The walk to the parting pair visits pairs in preorder, as the comparison does, and stops at the
// first pair that differs: every pair before it agrees, so the pairs it visits stand at the same
// preorder number in both trees. At a pair whose child counts differ the children are compared
// as subtrees, from the first child on and from the last child back, each child's subtree at
// most once from each side; the two sides never pass each other.

#include "tree/parting.h"

#include "tree/pair_walk.h"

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

// One past the last descendant of `node`: where the run of the last node of its subtree in
// preorder, a leaf, would start. A descent along the last children.
const tUzel* EndOfDescendants(const tUzel& node)
{
    const tUzel* last = &node;
    while (!last->children.empty()) {
        last = &last->children.back();
    }
    return last->children.begin();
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

} // namespace

TreeParting FirstParting(const tUzel& firstRoot, const tUzel& secondRoot)
{
    TreeParting parting;
    std::size_t number = 0;
    WalkPairs(firstRoot, secondRoot, [&parting, &number](const tUzel& p, const tUzel& q) {
        ++number;
        if (p.value != q.value) {
            parting.kind = PartingKind::Labels;
            parting.first = &p;
            parting.second = &q;
            parting.number = number;
            return PairStep::Stop;
        }
        if (p.children.size() != q.children.size()) {
            parting = ChildrenParting(p, q, number);
            return PairStep::Stop;
        }
        return PairStep::Descend;
    });
    return parting;
}

bool SameSubtrees(const tUzel& first, const tUzel& second)
{
    return SamePair(first, second) && SameRuns(first.children.begin(), EndOfDescendants(first),
                                               second.children.begin(), EndOfDescendants(second));
}
