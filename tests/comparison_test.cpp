/*
 * Gives RunComparison pairs of tree texts and checks the line it returns, or the exception it
 * throws, against table rows. Each loop adds the row's name to a failure message, so a new case
 * usually needs only a new row. Long generated chains and stars go through the same call. The
 * cache test also reads CachedBlockBytes, which carries over from one call to the next, so the
 * order of calls matters there.
 */
#include "support/tree_text.h"
#include "tree/blocks.h"
#include "tree/comparison.h"
#include "tree/tree.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct LineRow {
    const char* name;
    std::string first;
    std::string second;
    std::string line;
};

// A text lists a tree in preorder as pairs of label and child count: "1 2 2 0 3 0" is root 1 with
// leaves 2 and 3. The line is -1 for a malformed text, 0 for an unbalanced first tree, and
// otherwise 1, followed by the two labels of an exchange or the negated label of one extra leaf. A
// bare 1 covers equal trees as well as changes that fit neither pattern. In "1 2 2 1 3 1 4 0 5 0"
// the path 2, 3, 4 beside leaf 5 breaks the balance.
const LineRow kLineRows[] = {
    {"first text empty", "", "5 0", "-1"},
    {"second text empty", "5 0", "", "-1"},
    {"both texts only spaces", "   ", " ", "-1"},
    {"first encoding short of a pair", "5 1", "5 0", "-1"},
    {"second encoding of odd length", "5 0", "5 0 7", "-1"},
    {"same single node", "5 0", "5 0", "1"},
    {"changed single label", "5 0", "6 0", "1 5 6"},
    {"exchanged leaves", "1 2 2 0 3 0", "1 2 3 0 2 0", "1 2 3"},
    {"extra leaf", "1 2 2 0 3 0", "1 3 2 0 3 0 4 0", "1 -4"},
    {"negative leaf written without a sign", "1 1 2 0", "1 2 2 0 -5 0", "1 5"},
    {"smallest leaf label negated truly", "1 1 2 0", "1 2 2 0 -2147483648 0", "1 2147483648"},
    {"exchange of the extreme labels", "-2147483648 0", "2147483647 0", "1 -2147483648 2147483647"},
    {"first tree unbalanced", "1 2 2 1 3 1 4 0 5 0", "5 0", "0"},
    {"malformed second text beats an unbalanced first", "1 2 2 1 3 1 4 0 5 0", "5 1", "-1"},
    {"second tree's balance is not tested", "1 2 2 0 3 0", "1 2 2 1 3 1 4 0 5 0", "1"},
    {"more than one change", "1 2 2 0 3 0", "1 5 2 0 3 0 4 0 5 0 6 0", "1"},
    {"trailing space", "5 0 ", "5 0", "1"},
    {"trailing pairs ignored", "5 0 7 0", "5 0 9 9", "1"},
    {"hex labels", "$10 0", "16 0", "1"},
    {"negative count in a malformed first text", "5 -1 3", "5 0", "-1"},
};

TEST(RunComparison, WritesTheResultLine)
{
    for (const LineRow& row : kLineRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunComparison(row.first, row.second), row.line);
    }
}

enum class Error { Conversion, Range };

struct ErrorRow {
    const char* name;
    std::string first;
    std::string second;
    Error error;
    std::string message;
};

// These rows pin the order of the steps: tokenise both texts, check both encodings, build both
// trees, test the balance. "5 1" would give -1, but the bad token "x" in the other text is met
// first. "5 -1" passes the check and fails when its tree is built, whereas "5 -1 3" is already
// malformed and gives -1.
const ErrorRow kErrorRows[] = {
    {"bad token in the first text", "abc", "5 0", Error::Conversion,
     "'abc' is not a valid integer value"},
    {"tokenising comes before checking", "5 1", "x", Error::Conversion,
     "'x' is not a valid integer value"},
    {"first bad token of the first text wins", "1 a b", "c", Error::Conversion,
     "'a' is not a valid integer value"},
    {"markup is only a token", "<b>x</b> 0", "5 0", Error::Conversion,
     "'<b>x</b>' is not a valid integer value"},
    {"negative count in the first tree", "5 -1", "5 0", Error::Range, "Range check error"},
    {"negative count in the second tree", "5 0", "1 1 2 -1", Error::Range, "Range check error"},
    {"both trees are built before the balance test", "1 2 2 1 3 1 4 0 5 0", "5 -1", Error::Range,
     "Range check error"},
};

TEST(RunComparison, RaisesTheErrorsInLadderOrder)
{
    for (const ErrorRow& row : kErrorRows) {
        SCOPED_TRACE(row.name);
        try {
            RunComparison(row.first, row.second);
            // Reached only when nothing was thrown; an exception of another type passes both
            // handlers and is reported by the test framework.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(row.error, Error::Conversion);
            EXPECT_EQ(std::string(error.what()), row.message);
        } catch (const RangeError& error) {
            EXPECT_EQ(row.error, Error::Range);
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

TEST(RunComparison, GivesTheSameLineTwice)
{
    EXPECT_EQ(RunComparison("1 2 2 0 3 0", "1 2 3 0 2 0"), "1 2 3");
    EXPECT_EQ(RunComparison("1 2 2 0 3 0", "1 2 3 0 2 0"), "1 2 3");
}

TEST(RunComparison, HandlesDeepAndWideTrees)
{
    // At a million levels, a walk that recursed once per level could exhaust the stack.
    constexpr std::size_t kChain = 1'000'000;
    constexpr std::size_t kStar = 200'000;
    std::string changedStar = StarText(kStar);
    // The text ends in "200000 0", so searching back from the third character from the end skips
    // the space before the count and finds the one before the label. Exactly six digits are
    // replaced, which ties this line to the value of kStar.
    changedStar.replace(changedStar.rfind(' ', changedStar.size() - 3) + 1, 6, "999999");
    const LineRow rows[] = {
        {"chain against itself", ChainText(kChain), ChainText(kChain), "1"},
        {"chain with a leaf added at the bottom", ChainText(kChain), ChainText(kChain, true),
         "1 -1000001"},
        {"chain missing its bottom leaf", ChainText(kChain, true), ChainText(kChain), "1 -1000001"},
        {"star with its last label changed", StarText(kStar), changedStar, "1 200000 999999"},
        {"star with one leaf fewer", StarText(kStar), StarText(kStar - 1), "1 -200000"},
        {"star against a chain", StarText(kStar), ChainText(kChain), "1"},
    };
    for (const LineRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunComparison(row.first, row.second), row.line);
    }
}

struct KeptRow {
    const char* name;
    std::string first;
    std::string second;
    // True when the call must throw; a result line of -1 counts as an answer.
    bool fails;
};

// Texts of a few MB, so that their sequences and trees take big blocks, which the cache keeps.
TEST(RunComparison, KeepsBlocksAfterAnAnswerAndNoneAfterAnError)
{
    constexpr std::size_t kChain = 300'000;
    std::string negativeLeaf = ChainText(kChain);
    negativeLeaf.back() = '1';
    negativeLeaf += " 1 -1"; // the last leaf gets a child with a negative count
    const KeptRow rows[] = {
        {"an answer keeps the blocks for the next request", ChainText(kChain),
         ChainText(kChain, true), false},
        {"a malformed encoding keeps them too", ChainText(kChain), ChainText(kChain) + " 7",
         false},
        {"a bad token at the end of the second text gives them back", ChainText(kChain),
         ChainText(kChain) + " x", true},
        {"a bad token in the first text gives them back", "x " + ChainText(kChain),
         ChainText(kChain), true},
        {"a negative child count in the second tree gives them back", ChainText(kChain),
         negativeLeaf, true},
    };
    for (const KeptRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A request before fills the cache.
        EXPECT_EQ(RunComparison(ChainText(kChain), ChainText(kChain)), "1");
        // Without this, the check for zero after an error would also pass if the cache had never
        // been filled.
        ASSERT_GT(CachedBlockBytes(), 0u);
        if (row.fails) {
            EXPECT_ANY_THROW(RunComparison(row.first, row.second));
            EXPECT_EQ(CachedBlockBytes(), 0u);
        } else {
            RunComparison(row.first, row.second);
            EXPECT_GT(CachedBlockBytes(), 0u);
        }
    }
    ReleaseCachedBlocks();
}

} // namespace
