#pragma once

// Whether the second of two trees differs from the first by one change: an exchange of two
// labels (one changed label included) or one leaf that only one of them has.

#include "tree/tree.h"

#include <cstdint>
#include <string>

enum class DifferenceKind : std::uint8_t {
    NoFinding = 0,      // nothing found, or more than one change
    LabelExchange = 1,  // firstNumber < secondNumber, the two labels exchanged
    LeafDifference = 2, // firstNumber is the leaf's label negated
};

// What one comparison has recorded so far; at most one of the two flags is ever set.
struct ComparisonState {
    bool exchangeSeen = false;
    bool leafSeen = false;
    std::int32_t firstLabel = 0;  // tree 1's label at the first mismatch, when exchangeSeen
    std::int32_t secondLabel = 0; // tree 2's label there, when exchangeSeen
    std::int32_t leafLabel = 0;   // the unmatched leaf's label, when leafSeen
    // Where the walk decided, each set once, when it happens; null before. exchangeFirst and
    // exchangeSecond: the pair of the first mismatch, when the walk recorded it. leafNode: the
    // unmatched leaf, and leafFirst, leafSecond: the pair whose children it was found among,
    // when the walk recorded it. failedFirst, failedSecond: the pair where the walk answered
    // false; failedAtChildren tells that their child counts were refused, not their labels.
    const tUzel* exchangeFirst = nullptr;
    const tUzel* exchangeSecond = nullptr;
    const tUzel* leafNode = nullptr;
    const tUzel* leafFirst = nullptr;
    const tUzel* leafSecond = nullptr;
    const tUzel* failedFirst = nullptr;
    const tUzel* failedSecond = nullptr;
    bool failedAtChildren = false;
};

struct DifferenceFinding {
    DifferenceKind kind = DifferenceKind::NoFinding;
    // Wide enough for the negation of every 32-bit label.
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
};

// Walks the trees under `first` (tree 1) and `second` (tree 2) together, depth first, and
// records in `state` what it finds. True when, with what `state` already held, they differ by
// no more than one allowed change. Where two nodes' child counts differ, only the labels of
// their children are compared. Both nodes belong to trees made by BuildTree.
// O(n log n) at worst, for n the nodes of both trees.
bool CompareTrees(const tUzel& first, const tUzel& second, ComparisonState& state);

// The single change that sets the tree under `second` apart from the one under `first`.
DifferenceFinding ClassifyDifference(const tUzel& first, const tUzel& second);

// The same, with the findings left in `state`, which must be fresh.
DifferenceFinding ClassifyDifference(const tUzel& first, const tUzel& second,
                                     ComparisonState& state);

// The result line of a balanced first tree's comparison: "1 a b" for an exchange, "1 c" for a
// leaf (c its label negated), "1" for no finding. O(1).
std::string ResultLine(const DifferenceFinding& finding);
