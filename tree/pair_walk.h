#pragma once

// Two trees walked side by side in preorder, a node of the first beside a node of the second:
// written once for the comparison and for the search of where the trees first part.
//
// An explicit stack holds the open pairs: ancestors of the current pair with child pairs still
// to visit, deepest on top. A pair with a single child pair needs no entry, so a chain walks in
// constant space.

#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the walk does after a pair: stop there, pass over the two subtrees, or go into their
// children pairwise, first with first (which needs equal child counts).
enum class PairStep : std::uint8_t {
    Stop,
    PassOver,
    Descend,
};

// Visits the pairs under `first` and `second` in preorder, from the two of them, asking
// `visit(p, q)` at each what to do next. True when the walk came to its end, false when the
// visitor stopped it. Both nodes belong to trees made by BuildTree.
template <class Visit>
bool WalkPairs(const tUzel& first, const tUzel& second, Visit&& visit)
{
    struct OpenPair {
        const tUzel* first;
        const tUzel* second;
        std::size_t nextChild;
    };
    std::vector<OpenPair> open;
    const tUzel* p = &first;
    const tUzel* q = &second;
    while (true) {
        const PairStep step = visit(*p, *q);
        if (step == PairStep::Stop) {
            return false;
        }
        const std::size_t count = p->children.size();
        if (step == PairStep::Descend && count > 0) {
            if (count > 1) {
                open.push_back({p, q, 1});
            }
            p = &p->children.front();
            q = &q->children.front();
            continue;
        }
        // This pair's subtrees are done; next come the next children of the deepest open pair.
        if (open.empty()) {
            return true;
        }
        OpenPair& parent = open.back();
        p = &parent.first->children[parent.nextChild];
        q = &parent.second->children[parent.nextChild];
        if (++parent.nextChild == parent.first->children.size()) {
            open.pop_back();
        }
    }
}
