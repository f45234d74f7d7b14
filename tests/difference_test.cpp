/*
 * Tests the comparison on built trees, without going through RunComparison. ClassifyDifference
 * gets two roots and must name the single change between them, while CompareTrees is also started
 * from a filled-in ComparisonState, to show how an earlier finding decides whether a later
 * difference is still allowed. Both tables write their trees as texts, which Build turns into
 * nodes.
 */
#include "tree/difference.h"
#include "tree/tree.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using enum DifferenceKind;

// The text must hold at least one whole tree: callers take nodes.front() as the root, and nothing
// here checks the encoding first.
tStrom Build(const std::string& text)
{
    return BuildTree(ParseSequence(text));
}

struct DifferenceRow {
    const char* name;
    std::string first;
    std::string second;
    DifferenceKind kind;
    // The smaller label of an exchange, or the negated label of a leaf; negating -2147483648 gives
    // 2147483648, which needs more than 32 bits.
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
};

// With equal child counts, children are compared pair by pair: "1 2 2 0 3 0" against "1 2 3 0 2 0"
// meets 2/3, then 3/2, accepted as its reverse, while 2/3 twice is not. With counts one apart,
// children are matched by label wherever they stand, and a finding needs a single unmatched child
// that is a leaf: against "1 3 3 0 4 0 2 0" only 4 is left, giving -4. Subtrees of matched
// children are then not compared, so the missing 5 in the row expecting -6 goes unnoticed.
const DifferenceRow kDifferenceRows[] = {
    {"identical trees", "1 2 2 0 3 0", "1 2 2 0 3 0", NoFinding},
    {"two labels exchanged", "1 2 2 0 3 0", "1 2 3 0 2 0", LabelExchange, 2, 3},
    {"single changed label", "5 0", "6 0", LabelExchange, 5, 6},
    {"changed label without its reverse", "1 2 2 0 3 0", "1 2 3 0 3 0", LabelExchange, 2, 3},
    {"smaller label first whichever tree has it", "9 0", "4 0", LabelExchange, 4, 9},
    {"reversed mismatch twice", "1 3 2 0 3 0 3 0", "1 3 3 0 2 0 2 0", LabelExchange, 2, 3},
    {"second mismatch in the first direction", "1 2 2 0 2 0", "1 2 3 0 3 0", NoFinding},
    {"second mismatch is another pair", "1 3 2 0 3 0 4 0", "1 3 3 0 4 0 2 0", NoFinding},
    {"mismatch at the root then reversed below", "1 1 2 0", "2 1 1 0", LabelExchange, 1, 2},
    {"extra leaf in tree 2", "1 2 2 0 3 0", "1 3 2 0 3 0 4 0", LeafDifference, -4},
    {"extra leaf matched by label not position", "1 2 2 0 3 0", "1 3 3 0 4 0 2 0", LeafDifference,
     -4},
    {"extra leaf in tree 1", "1 2 2 0 3 0", "1 1 2 0", LeafDifference, -3},
    {"leaf added under a former leaf", "1 1 2 0", "1 1 2 1 7 0", LeafDifference, -7},
    {"negative leaf label", "1 1 2 0", "1 2 2 0 -5 0", LeafDifference, 5},
    {"smallest leaf label negated truly", "1 1 2 0", "1 2 2 0 -2147483648 0", LeafDifference,
     2147483648},
    {"largest leaf label", "1 1 2 0", "1 2 2 0 2147483647 0", LeafDifference, -2147483647},
    {"repeated labels all find a match", "1 2 2 0 2 0", "1 1 2 0", NoFinding},
    {"count difference passes unrecorded before an exchange", "1 2 2 2 5 0 5 0 3 0",
     "1 2 2 1 5 0 4 0", LabelExchange, 3, 4},
    {"extra child with a child of its own", "1 1 2 0", "1 2 2 0 3 1 4 0", NoFinding},
    {"two extra children", "1 2 2 0 3 0", "1 4 2 0 3 0 4 0 5 0", NoFinding},
    {"counts differ by two with one child unmatched", "1 2 2 0 3 0", "1 4 2 0 3 0 3 0 4 0",
     NoFinding},
    {"unmatched non-leaf before an unmatched leaf", "1 1 2 0", "1 2 7 1 8 0 9 0", NoFinding},
    {"two unmatched children", "1 2 2 0 3 0", "1 3 2 0 9 0 4 0", NoFinding},
    {"leaf difference then a label mismatch", "1 2 5 0 6 0", "1 2 5 1 9 0 7 0", NoFinding},
    {"exchange then a count difference", "1 1 2 0", "1 1 3 1 8 0", NoFinding},
    {"label mismatch where the counts differ", "1 1 2 0", "4 2 2 0 3 0", NoFinding},
    {"no descent below a count difference", "1 2 2 1 5 0 3 0", "1 3 2 0 3 0 6 0", LeafDifference,
     -6},
    {"matched child's subtree is not compared", "1 1 2 1 3 0", "1 2 2 1 9 0 4 0", LeafDifference,
     -4},
    {"two leaf differences in different subtrees", "1 2 2 0 3 0", "1 2 2 1 8 0 3 1 9 0", NoFinding},
};

TEST(ClassifyDifference, FindsTheSingleChange)
{
    for (const DifferenceRow& row : kDifferenceRows) {
        SCOPED_TRACE(row.name);
        const tStrom first = Build(row.first);
        const tStrom second = Build(row.second);
        const DifferenceFinding finding =
            ClassifyDifference(first.nodes.front(), second.nodes.front());
        EXPECT_EQ(finding.kind, row.kind);
        // The numbers are compared only where the kind gives them a meaning, the second one only
        // for an exchange.
        if (row.kind != NoFinding) {
            EXPECT_EQ(finding.firstNumber, row.firstNumber);
        }
        if (row.kind == LabelExchange) {
            EXPECT_EQ(finding.secondNumber, row.secondNumber);
        }
    }
}

struct StateRow {
    const char* name;
    std::string first;
    std::string second;
    ComparisonState before;
    bool answer;
};

// The recorded pair has a direction: after 2/3, a mismatch 3/2 completes the exchange, while
// another 2/3 makes the answer false.
const StateRow kStateRows[] = {
    {"recorded exchange reversed",
     "3 0",
     "2 0",
     {.exchangeSeen = true, .firstLabel = 2, .secondLabel = 3},
     true},
    {"recorded exchange repeated",
     "2 0",
     "3 0",
     {.exchangeSeen = true, .firstLabel = 2, .secondLabel = 3},
     false},
    {"mismatch after a recorded leaf", "2 0", "3 0", {.leafSeen = true, .leafLabel = 9}, false},
    {"count difference after a recorded exchange",
     "1 0",
     "1 1 2 0",
     {.exchangeSeen = true, .firstLabel = 2, .secondLabel = 3},
     false},
    {"equal trees keep what was recorded", "1 0", "1 0", {.leafSeen = true, .leafLabel = 9}, true},
};

TEST(CompareTrees, ContinuesFromTheGivenState)
{
    for (const StateRow& row : kStateRows) {
        SCOPED_TRACE(row.name);
        const tStrom first = Build(row.first);
        const tStrom second = Build(row.second);
        // CompareTrees records its findings in the state it is given, so it gets a copy of the
        // row's.
        ComparisonState state = row.before;
        EXPECT_EQ(CompareTrees(first.nodes.front(), second.nodes.front(), state), row.answer);
    }
}

// A true answer proves neither equal trees nor a finding: the roots have two children and one, yet
// both 2s match the single 2, so the flags must stay unset.
TEST(CompareTrees, RecordsNothingWhenRepeatedLabelsAllMatch)
{
    const tStrom first = Build("1 2 2 0 2 0");
    const tStrom second = Build("1 1 2 0");
    ComparisonState state;
    EXPECT_TRUE(CompareTrees(first.nodes.front(), second.nodes.front(), state));
    EXPECT_FALSE(state.exchangeSeen);
    EXPECT_FALSE(state.leafSeen);
}

} // namespace
