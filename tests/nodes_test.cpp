/*
 * These tests check BuildTree, TreeHeight and IsBalanced on trees written as text, where each node
 * is a label followed by its child count, in preorder. Fixed rows pin the expected trees, heights,
 * balance and errors. Random trees are then checked against a plain recursive reference, and the
 * balance that BuildTree reports while building is compared with IsBalanced on the finished tree.
 * Long chains and caterpillars cover deep shapes. The root is always read as nodes.front().
 */
#include "support/small_trees.h"
#include "support/tree_text.h"
#include "tree/tree.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

tStrom Build(const std::string& text)
{
    return BuildTree(ParseSequence(text));
}

struct BuildRow {
    const char* name;
    std::string text;
    std::string built; // the tree written back out
};

// In "5 0 7 0 8 -1" the tree is complete after "5 0", so the -1, which would be refused inside a
// tree, raises no error.
const BuildRow kBuildRows[] = {
    {"single node", "5 0", "5 0"},
    {"root with two leaves", "1 2 2 0 3 0", "1 2 2 0 3 0"},
    {"chain", "1 1 2 1 3 0", "1 1 2 1 3 0"},
    {"children in order under nested nodes", "1 3 2 2 4 0 5 0 3 0 6 1 7 0",
     "1 3 2 2 4 0 5 0 3 0 6 1 7 0"},
    {"pairs after the root's subtree are not read", "5 0 7 0 8 -1", "5 0"},
    {"repeated labels", "2 2 2 0 2 0", "2 2 2 0 2 0"},
};

TEST(BuildTree, BuildsThePreorderEncoding)
{
    for (const BuildRow& row : kBuildRows) {
        SCOPED_TRACE(row.name);
        const tStrom tree = Build(row.text);
        EXPECT_EQ(TreeText(tree.nodes.front()), row.built);
    }
}

TEST(BuildTree, RefusesANegativeChildCount)
{
    for (const char* text : {"5 -1", "1 2 2 0 3 -1", "1 1 2 -2147483648"}) {
        SCOPED_TRACE(text);
        try {
            Build(text);
            // Without this line a Build that returned normally would let the test pass, since the
            // check on the message runs only in the handler.
            ADD_FAILURE() << "no error";
        } catch (const RangeError& error) {
            EXPECT_EQ(std::string(error.what()), "Range check error");
        }
    }
}

TEST(BuildTree, RefusesASequenceThatIsNoTree)
{
    // In turn: no root, a label without its count, a promised child that is absent, and a second
    // child that is absent.
    for (const tPole& sequence : {tPole{}, tPole{5}, tPole{5, 1}, tPole{1, 2, 2, 0}}) {
        EXPECT_THROW(BuildTree(sequence), std::invalid_argument);
    }
}

struct ShapeRow {
    const char* name;
    std::string text;
    std::int32_t height;
    bool balanced;
};

// Height counts nodes, so a leaf has 1. In "first and third child differ by two" the children have
// heights 1, 2 and 3: neighbours differ by only one, so comparing just neighbours would miss it.
// In "unbalanced below a balanced root" the root's children have heights 4 and 3, but node 2 has
// children of heights 1 and 3.
const ShapeRow kShapeRows[] = {
    {"leaf", "5 0", 1, true},
    {"two leaves", "1 2 2 0 3 0", 2, true},
    {"chain of three", "1 1 2 1 3 0", 3, true},
    {"single child of any height", "1 1 2 1 3 1 4 1 5 0", 5, true},
    {"subtrees of heights 2 and 1", "1 2 2 1 3 0 4 0", 3, true},
    {"subtrees of heights 3 and 1", "1 2 2 1 3 1 4 0 5 0", 4, false},
    {"first and third child differ by two", "1 3 2 0 3 1 4 0 5 1 6 1 7 0", 4, false},
    {"unbalanced below a balanced root", "1 2 2 2 3 0 4 1 5 1 6 0 7 1 8 1 9 0", 5, false},
    {"lowest child last", "1 3 2 1 3 1 4 0 5 1 6 0 7 0", 4, false},
};

TEST(TreeHeightAndIsBalanced, FollowTheShape)
{
    for (const ShapeRow& row : kShapeRows) {
        SCOPED_TRACE(row.name);
        const tStrom tree = Build(row.text);
        EXPECT_EQ(TreeHeight(tree.nodes.front(), 0), row.height);
        EXPECT_EQ(IsBalanced(tree.nodes.front()), row.balanced);
    }
}

TEST(TreeHeightAndIsBalanced, WorkOnASubtree)
{
    // Under the root: 2, whose children 3 and 4-5-6 differ in height by two, and the leaf 7.
    const tStrom tree = Build("1 2 2 2 3 0 4 1 5 1 6 0 7 0");
    const tUzel& two = tree.nodes.front().children[0];
    const tUzel& four = two.children[1];
    EXPECT_EQ(TreeHeight(two, 0), 4);
    // The second argument is added to the height: 4-5-6 has height 3, and 10 + 3 = 13.
    EXPECT_EQ(TreeHeight(four, 10), 13);
    EXPECT_FALSE(IsBalanced(two));
    EXPECT_TRUE(IsBalanced(four));
    EXPECT_TRUE(IsBalanced(tree.nodes.front().children[1]));
}

struct SubtreeFacts {
    std::int32_t height;
    bool balanced;
};

// Height and balance straight from their definitions, recursively: the trees are small.
SubtreeFacts FactsOf(const SmallTree& tree)
{
    std::int32_t highest = 0;
    std::int32_t lowest = INT32_MAX;
    bool balanced = true;
    for (const SmallTree& child : tree.children) {
        const SubtreeFacts facts = FactsOf(child);
        highest = std::max(highest, facts.height);
        lowest = std::min(lowest, facts.height);
        balanced = balanced && facts.balanced;
    }
    // A leaf keeps highest at 0 and so gets height 1. With a single child, highest equals lowest,
    // so only the child's own balance counts.
    return {highest + 1, balanced && (tree.children.empty() || highest - lowest <= 1)};
}

// Walks `tree` and the built `node` together and checks every subtree.
void ExpectSubtreesAgree(const SmallTree& tree, const tUzel& node)
{
    const SubtreeFacts facts = FactsOf(tree);
    EXPECT_EQ(TreeHeight(node, 0), facts.height);
    EXPECT_EQ(IsBalanced(node), facts.balanced);
    // This must be fatal, because the loop below indexes node.children by the size of
    // tree.children.
    ASSERT_EQ(node.children.size(), tree.children.size());
    for (std::size_t k = 0; k < tree.children.size(); ++k) {
        ExpectSubtreesAgree(tree.children[k], node.children[k]);
    }
}

TEST(TreeHeightAndIsBalanced, AgreeWithTheirDefinitionsOnEverySubtree)
{
    const Choose choose = SeededChoose(9);
    for (int k = 0; k < 2000; ++k) {
        const SmallTree tree =
            k % 2 == 0 ? RandomTree(choose, 30) : RandomBalancedTree(choose, 4, 3);
        SCOPED_TRACE(SmallTreeText(tree));
        const tStrom built = Build(SmallTreeText(tree));
        ExpectSubtreesAgree(tree, built.nodes.front());
        // A failed ASSERT in the helper returns only from the helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The balance that BuildTree takes while it builds, beside IsBalanced on the tree it built, and
// the tree beside the one BuildTree builds without it.
void ExpectBuiltBalanceAgrees(const std::string& text)
{
    const SequenceRead read = ReadSequence(text);
    // Starts as the opposite of the expected answer, so a BuildTree that never wrote to it would
    // fail the comparison.
    bool balanced = !IsBalanced(BuildTree(read.sequence).nodes.front());
    const tStrom tree = BuildTree(read.sequence, read.shape, balanced);
    EXPECT_EQ(balanced, IsBalanced(tree.nodes.front()));
    EXPECT_EQ(TreeText(tree.nodes.front()), TreeText(BuildTree(read.sequence).nodes.front()));
}

TEST(BuildTree, TakesTheBalanceOfTheShapeRows)
{
    for (const ShapeRow& row : kShapeRows) {
        SCOPED_TRACE(row.name);
        ExpectBuiltBalanceAgrees(row.text);
    }
}

TEST(BuildTree, TakesTheBalanceOfRandomTrees)
{
    const Choose choose = SeededChoose(27);
    for (int k = 0; k < 3000; ++k) {
        const SmallTree tree = k % 3 == 0   ? RandomTree(choose, 40)
                               : k % 3 == 1 ? RandomBalancedTree(choose, 5, 3)
                                            : RandomBalancedTree(choose, 3, 6);
        SCOPED_TRACE(SmallTreeText(tree));
        ExpectBuiltBalanceAgrees(SmallTreeText(tree));
        // The helper uses only EXPECT checks, which are not fatal, so HasFatalFailure would not
        // stop the loop here.
        if (HasFailure()) {
            return;
        }
    }
}

// Every node of a caterpillar has two children but the last: its stack of parents waiting for
// heights is as deep as the build's can be, half the nodes.
TEST(BuildTree, TakesTheBalanceOfACaterpillar)
{
    for (const int leafDepth : {1, 2}) {
        SCOPED_TRACE(leafDepth);
        std::string text;
        for (int k = 0; k < 20'000; ++k) {
            text += leafDepth == 1 ? "1 2 2 0 " : "1 2 2 1 3 0 ";
        }
        // Each piece leaves its node's second child open for the next piece to fill; this leaf
        // fills the last one, without which the sequence would be no tree.
        text += "9 0";
        ExpectBuiltBalanceAgrees(text);
    }
}

TEST(BuildTree, TakesTheBalanceOfALongChain)
{
    ExpectBuiltBalanceAgrees(ChainText(100'000));
}

TEST(TreeHeight, RefusesAHeightPastThirtyTwoBits)
{
    const tStrom tree = Build("1 1 2 0");
    // The chain has height 2, so INT32_MAX - 2 just reaches the limit and INT32_MAX - 1 goes one
    // past it.
    EXPECT_EQ(TreeHeight(tree.nodes.front(), INT32_MAX - 2), INT32_MAX);
    EXPECT_THROW(TreeHeight(tree.nodes.front(), INT32_MAX - 1), std::overflow_error);
}

TEST(TreeHeightAndIsBalanced, HandleAMillionNodeChain)
{
    const tStrom tree = Build(ChainText(1'000'000));
    // The expected values are written out because FactsOf would recurse a million levels deep
    // here.
    EXPECT_EQ(TreeHeight(tree.nodes.front(), 0), 1'000'000);
    EXPECT_TRUE(IsBalanced(tree.nodes.front()));
}

} // namespace
