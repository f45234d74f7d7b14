// The single-difference comparison of two trees.
//
// The walk visits pairs of nodes, one from each tree, in preorder (tree/pair_walk.h). It ends
// with false at the first pair that fails, since a failure anywhere fails every level above it.
//
// Where a pair's child counts differ by one, the children of the larger node are looked up by
// label among those of the smaller: a test of presence, not a pairing, so the smaller node's
// labels are sorted once into a scratch buffer and searched.

#include "tree/difference.h"

#include "tree/pair_walk.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The label test at one pair; records the first mismatch as an exchange.
bool CompareLabels(const tUzel& first, const tUzel& second, ComparisonState& state)
{
    if (first.value == second.value) {
        return true;
    }
    if (!state.exchangeSeen && !state.leafSeen) {
        state.exchangeSeen = true;
        state.firstLabel = first.value;
        state.secondLabel = second.value;
        state.exchangeFirst = &first;
        state.exchangeSecond = &second;
        return true;
    }
    // Only the recorded exchange reversed may repeat, as often as it likes.
    return state.exchangeSeen && second.value == state.firstLabel &&
           first.value == state.secondLabel;
}

// The test at a pair whose child counts differ: true when every child of the larger node but at
// most one finds a child of the smaller one with its label, and that one is a leaf, recorded.
bool CompareChildLabels(const tUzel& first, const tUzel& second, ComparisonState& state,
                        BlockVector<std::int32_t>& scratch)
{
    if (state.exchangeSeen || state.leafSeen) {
        return false;
    }
    const bool firstIsLarger = first.children.size() > second.children.size();
    const tUzel& larger = firstIsLarger ? first : second;
    const tUzel& smaller = firstIsLarger ? second : first;
    if (larger.children.size() - smaller.children.size() != 1) {
        return false;
    }
    scratch.clear();
    scratch.reserve(smaller.children.size());
    for (const tUzel& child : smaller.children) {
        scratch.push_back(child.value);
    }
    std::sort(scratch.begin(), scratch.end());
    const tUzel* unmatched = nullptr;
    for (const tUzel& child : larger.children) {
        if (std::binary_search(scratch.begin(), scratch.end(), child.value)) {
            continue;
        }
        if (unmatched != nullptr) {
            return false;
        }
        unmatched = &child;
    }
    if (unmatched == nullptr) {
        return true;
    }
    if (!unmatched->children.empty()) {
        return false;
    }
    state.leafSeen = true;
    state.leafLabel = unmatched->value;
    state.leafNode = unmatched;
    state.leafFirst = &first;
    state.leafSecond = &second;
    return true;
}

} // namespace

bool CompareTrees(const tUzel& first, const tUzel& second, ComparisonState& state)
{
    BlockVector<std::int32_t> scratch;
    return WalkPairs(first, second, [&state, &scratch](const tUzel& p, const tUzel& q) {
        if (!CompareLabels(p, q, state)) {
            state.failedFirst = &p;
            state.failedSecond = &q;
            return PairStep::Stop;
        }
        if (p.children.size() == q.children.size()) {
            return PairStep::Descend;
        }
        if (!CompareChildLabels(p, q, state, scratch)) {
            state.failedFirst = &p;
            state.failedSecond = &q;
            state.failedAtChildren = true;
            return PairStep::Stop;
        }
        return PairStep::PassOver;
    });
}

DifferenceFinding ClassifyDifference(const tUzel& first, const tUzel& second)
{
    ComparisonState state;
    return ClassifyDifference(first, second, state);
}

DifferenceFinding ClassifyDifference(const tUzel& first, const tUzel& second,
                                     ComparisonState& state)
{
    if (!CompareTrees(first, second, state)) {
        return {};
    }
    if (state.exchangeSeen) {
        return {DifferenceKind::LabelExchange, std::min(state.firstLabel, state.secondLabel),
                std::max(state.firstLabel, state.secondLabel)};
    }
    if (state.leafSeen) {
        return {DifferenceKind::LeafDifference, -static_cast<std::int64_t>(state.leafLabel), 0};
    }
    return {};
}

std::string ResultLine(const DifferenceFinding& finding)
{
    switch (finding.kind) {
    case DifferenceKind::LabelExchange:
        return "1 " + std::to_string(finding.firstNumber) + " " +
               std::to_string(finding.secondNumber);
    case DifferenceKind::LeafDifference:
        return "1 " + std::to_string(finding.firstNumber);
    case DifferenceKind::NoFinding:
        break;
    }
    return "1";
}
