// Where an answer is: the kind, the named node and numbers, the named tokens and the marks of
// every outcome, and the located errors.
//
// Texts are written with their marks in place: "[...]" is a Place mark and "{...}" a Context
// mark, the brackets not being part of the text. A text's Place mark comes first among its
// marks; where the answer names a token in a text, that is the Place mark's first token.

#include "explain/where.h"
#include "support/places_print.h"
#include "support/tree_text.h"
#include "tree/comparison.h"
#include "tree/tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A text with its brackets taken out. The spans are byte offsets into `text`, not into the
// bracketed string the row was written with.
struct MarkedText {
    std::string text;
    std::vector<Mark> marks; // in the order they stand
};

// Marks by where they begin, the longer first where two begin together.
std::vector<Mark> InTextOrder(std::vector<Mark> marks)
{
    // In "1 1 {[2] 0}" both marks begin at 4: the Context ends at 7 and the Place at 5, so the
    // Context comes first. Without the second key the order of such a pair would be left to
    // std::sort, which is not stable.
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.span.begin != b.span.begin ? a.span.begin < b.span.begin : a.span.end > b.span.end;
    });
    return marks;
}

// Marks may nest ("{[2] 0}": a Place inside a Context).
MarkedText Unmark(std::string_view marked)
{
    // `open` is a stack of the starts of the brackets not yet closed. For "1 2 2 0 [3 0]" the
    // bracket opens when `text` holds 8 bytes and closes when it holds 11, which gives a Place
    // mark over bytes 8 to 11, the end excluded.
    MarkedText result;
    std::vector<std::size_t> open;
    for (const char c : marked) {
        if (c == '[' || c == '{') {
            // Brackets are never appended, so the current size is the offset the next real
            // character will get.
            open.push_back(result.text.size());
        } else if (c == ']' || c == '}') {
            // The closing bracket alone decides the role, and the start is that of the innermost
            // open bracket. The brackets of a row must therefore be balanced and properly nested;
            // back() on an empty stack is undefined.
            result.marks.push_back({{open.back(), result.text.size()},
                                    c == ']' ? MarkRole::Place : MarkRole::Context});
            open.pop_back();
        } else {
            result.text += c;
        }
    }
    // Marks were added as they closed, an inner one before the one around it, so they are sorted
    // into the order the tests compare in.
    result.marks = InTextOrder(std::move(result.marks));
    return result;
}

// The offset expected for the token an answer names, or nothing. The flag is needed because a
// Place mark does not always mean a named token: in the row "leaf in tree 2 at the very end of its
// text" the first text marks the parent "[1 2]", yet firstAt must be empty.
std::optional<std::size_t> NamedStart(const MarkedText& text, bool named)
{
    if (!named) {
        return std::nullopt;
    }
    for (const Mark& mark : text.marks) {
        if (mark.role == MarkRole::Place) {
            return mark.span.begin;
        }
    }
    return std::nullopt;
}

// One comparison and the whole answer expected of it. Nodes are numbered from 1 in preorder, so in
// "1 2 2 0 3 0" the node labelled 3 is node 3; a 0 stands where the outcome has no such node.
struct PlaceRow {
    const char* name;
    const char* first;
    const char* second;
    const char* line;
    AnswerKind kind;
    int tree;
    std::size_t node;
    std::size_t secondNode;
    // What the two numbers hold depends on the kind: the two labels for a LabelExchange, the
    // leaf's label and 0 for an ExtraLeaf, and the greatest and least child heights for
    // NotBalanced. Heights count nodes: in "[1] 2 {2} 1 3 1 4 0 {5} 0" the child 2 heads a path of
    // three nodes and the child 5 is a leaf, hence 3 and 1.
    std::int64_t firstNumber;
    std::int64_t secondNumber;
    bool firstNamed;
    bool secondNamed;
    // MoreThanOneChange and UnnamedDifference: the tokens firstAt and secondAt name, the labels
    // of the pair where the comparison met the change; the Place marks are then the parting's.
    std::optional<std::size_t> firstMet = std::nullopt;
    // In "1 2 [2] 0 {2} 0" the trees part at offset 4, but the change that could not be accepted
    // was met at offset 8, so 8 goes here and 4 comes from the Place mark. Rows of other kinds
    // leave both fields out and are checked by their Place marks.
    std::optional<std::size_t> secondMet = std::nullopt;
};

constexpr bool kNamed = true;
constexpr bool kUnnamed = false;

// Some regularities help when adding a row. The line gives an extra leaf's label negated, so leaf
// 4 makes "1 -4" and leaf -5 makes "1 5". The text with the leaf marks the leaf's label and count,
// and the other text marks those of the node it would hang under. NotBalanced puts the Place on
// the node's label and a Context on the labels of its tallest and shortest child. A text with no
// brackets is expected to have no marks at all.
const PlaceRow kPlaceRows[] = {
    {"exchange at the very start", "[5] 0", "[6] 0", "1 5 6", AnswerKind::LabelExchange, 1, 1, 1, 5,
     6, kNamed, kNamed},
    {"exchange deep inside, between runs of spaces", "1   2  2 0   [3]  0", "1 2 2 0 [4] 0",
     "1 3 4", AnswerKind::LabelExchange, 1, 3, 3, 3, 4, kNamed, kNamed},
    {"exchange whose counterpart has another number", "1 2 2 2 5 0 5 0 [3] 0", "1 2 2 1 5 0 [4] 0",
     "1 3 4", AnswerKind::LabelExchange, 1, 5, 4, 3, 4, kNamed, kNamed},
    {"exchange reversed later, the first mismatch named", "1 3 [2] 0 3 0 3 0", "1 3 [3] 0 2 0 2 0",
     "1 2 3", AnswerKind::LabelExchange, 1, 2, 2, 2, 3, kNamed, kNamed},
    {"exchange with tokens after the tree's end", "[5] 0 7 0", "[6] 0 -3 -4", "1 5 6",
     AnswerKind::LabelExchange, 1, 1, 1, 5, 6, kNamed, kNamed},
    {"leaf in tree 2 at the very end of its text", "[1 2] 2 0 3 0", "1 3 2 0 3 0 [4 0]", "1 -4",
     AnswerKind::ExtraLeaf, 2, 4, 1, 4, 0, kUnnamed, kNamed},
    {"leaf in tree 1", "1 2 2 0 [3 0]", "[1 1] 2 0", "1 -3", AnswerKind::ExtraLeaf, 1, 3, 1, 3, 0,
     kNamed, kUnnamed},
    {"leaf found by label, not by position", "[1 2] 2 0 3 0", "1 3 3 0 [4 0] 2 0", "1 -4",
     AnswerKind::ExtraLeaf, 2, 3, 1, 4, 0, kUnnamed, kNamed},
    {"leaf under a former leaf", "1 1 [2 0]", "1 1 2 1 [7 0]", "1 -7", AnswerKind::ExtraLeaf, 2, 3,
     2, 7, 0, kUnnamed, kNamed},
    {"leaf with a negative label", "[1 1] 2 0", "1 2 2 0 [-5 0]", "1 5", AnswerKind::ExtraLeaf, 2,
     3, 1, -5, 0, kUnnamed, kNamed},
    {"leaf among pairs after the tree's end", "[1 1]  2 0   8 0", "1 2 2 0 [3 0] 8 1", "1 -3",
     AnswerKind::ExtraLeaf, 2, 3, 1, 3, 0, kUnnamed, kNamed},
    {"root not balanced", "[1] 2 {2} 1 3 1 4 0 {5} 0", "5 0", "0", AnswerKind::NotBalanced, 1, 1, 0,
     3, 1, kNamed, kUnnamed},
    {"first node in preorder that is not balanced",
     "0 2 [1] 2 {2} 1 3 1 4 0 {5} 0 6 2 7 1 8 1 9 0 10 0", "5 0", "0", AnswerKind::NotBalanced, 1,
     2, 0, 3, 1, kNamed, kUnnamed},
    {"not balanced below a chain of only children", "1 1 2 1 [3] 2 {4} 1 5 1 6 0 {7} 0", "1 0", "0",
     AnswerKind::NotBalanced, 1, 3, 0, 3, 1, kNamed, kUnnamed},
    {"shortest child before the tallest", "[1] 2 {2} 0 {3} 1 4 1 5 0", "1 0", "0",
     AnswerKind::NotBalanced, 1, 1, 0, 3, 1, kNamed, kUnnamed},
    {"heights differing by two among three children", "[1] 3 {2} 0 3 1 4 0 {5} 1 6 1 7 0", "1 0",
     "0", AnswerKind::NotBalanced, 1, 1, 0, 3, 1, kNamed, kUnnamed},
    {"empty first text", "", "5 0", "-1", AnswerKind::EmptyText, 1, 0, 0, 0, 0, kUnnamed, kUnnamed},
    {"second text of spaces only", "5 0", "   ", "-1", AnswerKind::EmptyText, 2, 0, 0, 0, 0,
     kUnnamed, kUnnamed},
    {"odd count, the lone number at the very end", "5 0 [7]", "5 0", "-1", AnswerKind::OddCount, 1,
     0, 0, 0, 0, kNamed, kUnnamed},
    {"odd count in the second text, spaces after it", "5 0", "1 1 2 0 [9]   ", "-1",
     AnswerKind::OddCount, 2, 0, 0, 0, 0, kUnnamed, kNamed},
    {"odd count of one number at the very start", "[12]", "5 0", "-1", AnswerKind::OddCount, 1, 0,
     0, 0, 0, kNamed, kUnnamed},
    {"ends inside the tree at the root", "[5 1]", "5 0", "-1", AnswerKind::EndsInsideTree, 1, 1, 0,
     0, 0, kNamed, kUnnamed},
    {"ends inside the tree, the innermost waiting node not the last", "[1 2] 2 1 3 {0}", "5 0",
     "-1", AnswerKind::EndsInsideTree, 1, 1, 0, 0, 0, kNamed, kUnnamed},
    {"ends inside the tree below the root", "5 0", "1 1 [2 2] 3 {0}  ", "-1",
     AnswerKind::EndsInsideTree, 2, 2, 0, 0, 0, kUnnamed, kNamed},
    {"first text refused before the second is checked", "[5 1]", "", "-1",
     AnswerKind::EndsInsideTree, 1, 1, 0, 0, 0, kNamed, kUnnamed},
    {"ends inside the tree, a negative count before the end a leaf", "[1 2] 2 {-1}", "1 0", "-1",
     AnswerKind::EndsInsideTree, 1, 1, 0, 0, 0, kNamed, kUnnamed},
    {"same trees", "1 2 2 0 3 0", " 1  2 2 0 3 0 ", "1", AnswerKind::TreesSame, 1, 0, 0, 0, 0,
     kUnnamed, kUnnamed},
    {"same trees, hexadecimal against decimal", "$1A 1 x1b 0", "26 1 0X1B 0", "1",
     AnswerKind::TreesSame, 1, 0, 0, 0, 0, kUnnamed, kUnnamed},
    {"same trees, runs of spaces", "   1     1  2  0 ", "1 1 2 0", "1", AnswerKind::TreesSame, 1, 0,
     0, 0, 0, kUnnamed, kUnnamed},
    {"same trees, other pairs after their ends", "1 1 2 0 5 0", "1 1 2 0 7 -3", "1",
     AnswerKind::TreesSame, 1, 0, 0, 0, 0, kUnnamed, kUnnamed},
    {"negative count after the tree's end is no error", "5 0 7 -1", "5 0", "1",
     AnswerKind::TreesSame, 1, 0, 0, 0, 0, kUnnamed, kUnnamed},
    {"repeated label, the leaf more in tree 1", "{1 2} 2 0 [2 0]", "[1 1] 2 0", "1",
     AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"repeated leaf added at the start of a run of equal siblings", "[1 3] 2 0 2 0 5 0",
     "{1 4} 2 0 2 0 [2 0] 5 0", "1", AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed, kNamed,
     0, 0},
    {"repeated leaf added in the middle of a run of equal siblings", "[1 4] 7 0 2 0 2 0 5 0",
     "{1 5} 7 0 2 0 2 0 [2 0] 5 0", "1", AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed,
     kNamed, 0, 0},
    {"repeated leaf added at the end of a run of equal siblings", "[1 3] 7 0 2 0 2 0",
     "{1 4} 7 0 2 0 2 0 [2 0]", "1", AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed, kNamed,
     0, 0},
    {"repeated leaf removed at the start of a run of equal siblings", "{1 4} 2 0 2 0 [2 0] 5 0",
     "[1 3] 2 0 2 0 5 0", "1", AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"repeated leaf removed in the middle of a run of equal siblings",
     "{1 5} 7 0 2 0 2 0 [2 0] 5 0", "[1 4] 7 0 2 0 2 0 5 0", "1", AnswerKind::UnnamedDifference, 1,
     1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"repeated leaf removed at the end of a run of equal siblings", "{1 4} 7 0 2 0 2 0 [2 0]",
     "[1 3] 7 0 2 0 2 0", "1", AnswerKind::UnnamedDifference, 1, 1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"repeated subtree added below the root", "1 1 [2 1] 3 1 4 0", "1 1 {2 2} 3 1 4 0 [3 1 4 0]",
     "1", AnswerKind::UnnamedDifference, 1, 2, 2, 0, 0, kNamed, kNamed, 4, 4},
    {"second mismatch in the recorded direction", "1 2 [2] 0 {2} 0", "1 2 [3] 0 {3} 0", "1",
     AnswerKind::MoreThanOneChange, 1, 3, 3, 0, 0, kNamed, kNamed, 8, 8},
    {"second mismatch not the first reversed", "1 3 [2] 0 {3} 0 4 0", "1 3 [3] 0 {4} 0 2 0", "1",
     AnswerKind::MoreThanOneChange, 1, 3, 3, 0, 0, kNamed, kNamed, 8, 8},
    {"two renames far apart", "1 5 [2] 0 3 0 4 0 5 0 {6} 0", "1 5 [8] 0 3 0 4 0 5 0 {9} 0", "1",
     AnswerKind::MoreThanOneChange, 1, 6, 6, 0, 0, kNamed, kNamed, 20, 20},
    {"two extra children, nothing recorded before", "[1 2] 2 0 3 0", "{1 4} 2 0 3 0 [4 0 5 0]", "1",
     AnswerKind::MoreThanOneChange, 1, 1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"extra child with children of its own", "[1 1] 2 0", "{1 2} 2 0 [3 1 4 0]", "1",
     AnswerKind::MoreThanOneChange, 1, 1, 1, 0, 0, kNamed, kNamed, 0, 0},
    {"subtree removed in the middle of many siblings", "{1 6} 2 0 3 0 [4 1 9 0] 5 0 6 0 7 0",
     "[1 5] 2 0 3 0 5 0 6 0 7 0", "1", AnswerKind::MoreThanOneChange, 1, 1, 1, 0, 0, kNamed, kNamed,
     0, 0},
    {"subtree added in the middle of many siblings", "[1 5] 2 0 3 0 5 0 6 0 7 0",
     "{1 6} 2 0 3 0 [4 1 9 0] 5 0 6 0 7 0", "1", AnswerKind::MoreThanOneChange, 1, 1, 1, 0, 0,
     kNamed, kNamed, 0, 0},
    {"children replaced in the middle of many siblings", "{1 5} 2 0 3 0 [4 0] 6 0 7 0",
     "{1 6} 2 0 3 0 [8 0 9 0] 6 0 7 0", "1", AnswerKind::MoreThanOneChange, 1, 1, 1, 0, 0, kNamed,
     kNamed, 0, 0},
    {"mismatch after a leaf", "1 2 [5 0] {6} 0", "1 2 5 1 [9 0] {7} 0", "1",
     AnswerKind::MoreThanOneChange, 1, 3, 4, 0, 0, kNamed, kNamed, 8, 12},
    {"child counts refused where the exchange was recorded", "1 1 {[2] 0}", "1 1 {[3] 1} 8 0", "1",
     AnswerKind::MoreThanOneChange, 1, 2, 2, 0, 0, kNamed, kNamed, 4, 4},
    {"child counts refused after an exchange elsewhere", "1 2 [2] 0 {3 0}", "1 2 [4] 0 {3 1} 5 0",
     "1", AnswerKind::MoreThanOneChange, 1, 3, 3, 0, 0, kNamed, kNamed, 8, 8},
};

// Runs each row through the library and compares every part of the answer the row describes. The
// labels, the recorded change and the inner fields of the parting are left to the tests further
// down.
TEST(RunComparisonWithPlaces, FindsThePlaceOfEachOutcome)
{
    for (const PlaceRow& row : kPlaceRows) {
        // Puts the row's name into each failure message below, which would otherwise show only
        // values and not say which of the rows they belong to.
        SCOPED_TRACE(row.name);
        const MarkedText first = Unmark(row.first);
        const MarkedText second = Unmark(row.second);
        const Answer answer = RunComparisonWithPlaces(first.text, second.text);
        EXPECT_EQ(answer.line, row.line);
        // The plain comparison must give the same line as the one with places, so a change to
        // either that alters the result shows up here.
        EXPECT_EQ(answer.line, RunComparison(first.text, second.text));
        const AnswerPlaces& places = answer.places;
        EXPECT_EQ(places.kind, row.kind);
        EXPECT_EQ(places.tree, row.tree);
        EXPECT_EQ(places.node, row.node);
        EXPECT_EQ(places.secondNode, row.secondNode);
        EXPECT_EQ(places.firstNumber, row.firstNumber);
        EXPECT_EQ(places.secondNumber, row.secondNumber);
        // For these two kinds the Place marks show where the trees first part, which need not be
        // where the comparison gave up. In "two renames far apart" the parting is at offset 4 and
        // the refused change at offset 20, so the marks are checked against `parting` and the met
        // offsets against firstAt and secondAt.
        if (row.kind == AnswerKind::MoreThanOneChange ||
            row.kind == AnswerKind::UnnamedDifference) {
            EXPECT_EQ(places.parting.first.at, NamedStart(first, row.firstNamed));
            EXPECT_EQ(places.parting.second.at, NamedStart(second, row.secondNamed));
            EXPECT_EQ(places.firstAt, row.firstMet);
            EXPECT_EQ(places.secondAt, row.secondMet);
        } else {
            EXPECT_EQ(places.firstAt, NamedStart(first, row.firstNamed));
            EXPECT_EQ(places.secondAt, NamedStart(second, row.secondNamed));
            // With any other kind the parting must stay as it was created; comparing the whole
            // struct catches any field that was filled in.
            EXPECT_EQ(places.parting, PartingPlaces{});
        }
        // The answer may list its marks in another order than the text, so they are sorted the
        // same way as the expected ones. This checks which marks there are, with their spans and
        // roles, but not their order.
        EXPECT_EQ(InTextOrder(places.firstMarks), first.marks);
        EXPECT_EQ(InTextOrder(places.secondMarks), second.marks);
        // Looks at the unsorted lists, since sorting would lose what is checked: for "1 1 {[2] 0}"
        // the Context sorts first although the answer must list the Place first. Outcomes such as
        // TreesSame have no marks, hence the test for empty before front().
        for (const std::vector<Mark>* marks : {&places.firstMarks, &places.secondMarks}) {
            if (!marks->empty()) {
                EXPECT_EQ(marks->front().role, MarkRole::Place);
            }
        }
    }
}

// Two texts and the parting expected between them. These texts carry no brackets and go to the
// comparison as they are.
struct PartingRow {
    const char* name;
    const char* first;
    const char* second;
    PartingKind kind;
    // The preorder number of the node where the trees part, or 0 when they are the same. One
    // number serves both trees, because the nodes before the first parting are alike in both.
    std::size_t node;
    PartingSide inFirst; // `at` is not compared: the place table holds the marks
    PartingSide inSecond;
};

// `run` counts children from 0 and leaves out its end, while `runNodes` holds preorder numbers
// from 1 and includes its last. Side(1, 4, {2, 4}, {4, 5}) is a node labelled 1 with four
// children, of which the third and fourth, nodes 4 and 5, are the run. An empty run such as {2, 2}
// still tells the position, and its nodes keep their default.
PartingSide Side(std::int64_t label, std::size_t childCount, ChildRange run = {},
                 NodeRange runNodes = {})
{
    return {label, childCount, run, runNodes, std::nullopt};
}

// A run is what remains between the children that are alike at the front and those alike at the
// back. For children 7 2 2 5 against 7 2 2 2 5, three match at the front and one at the back,
// which leaves the empty run {3, 3} against {3, 4}, node 5. Counting from the front first is what
// makes the last of several equal siblings the extra one.
const PartingRow kPartingRows[] = {
    {"same trees", "1 1 2 0", "1 1 2 0", PartingKind::None, 0, {}, {}},
    {"labels that differ", "1 2 2 0 2 0", "1 2 3 0 3 0", PartingKind::Labels, 2, Side(2, 0),
     Side(3, 0)},
    {"labels that differ at the root, with their counts", "1 1 2 0", "7 0", PartingKind::Labels, 1,
     Side(1, 1), Side(7, 0)},
    {"two children more at the end", "1 2 2 0 3 0", "1 4 2 0 3 0 4 0 5 0", PartingKind::Children, 1,
     Side(1, 2, {2, 2}), Side(1, 4, {2, 4}, {4, 5})},
    {"repeated leaf more, the last of its equal siblings", "1 4 7 0 2 0 2 0 5 0",
     "1 5 7 0 2 0 2 0 2 0 5 0", PartingKind::Children, 1, Side(1, 4, {3, 3}),
     Side(1, 5, {3, 4}, {5, 5})},
    {"subtree removed in the middle of many siblings", "1 6 2 0 3 0 4 1 9 0 5 0 6 0 7 0",
     "1 5 2 0 3 0 5 0 6 0 7 0", PartingKind::Children, 1, Side(1, 6, {2, 3}, {4, 5}),
     Side(1, 5, {2, 2})},
    {"children replaced in the middle of many siblings", "1 5 2 0 3 0 4 0 6 0 7 0",
     "1 6 2 0 3 0 8 0 9 0 6 0 7 0", PartingKind::Children, 1, Side(1, 5, {2, 3}, {4, 4}),
     Side(1, 6, {2, 4}, {4, 5})},
    {"record removed below the root, after a subtree that is the same",
     "1 2 2 1 8 0 2 2 3 0 4 1 7 0", "1 2 2 1 8 0 2 1 3 0", PartingKind::Children, 4,
     Side(2, 2, {1, 2}, {6, 7}), Side(2, 1, {1, 1})},
    {"no child left in one tree", "1 1 5 0", "1 1 5 2 6 0 6 0", PartingKind::Children, 2,
     Side(5, 0, {0, 0}), Side(5, 2, {0, 2}, {3, 4})},
    {"a grandchild before a later child that differs too", "1 2 2 1 3 0 4 1 5 0",
     "1 2 2 1 9 0 8 1 5 0", PartingKind::Labels, 3, Side(3, 0), Side(9, 0)},
    {"a later child, after a first child whose subtree is the same", "1 2 2 1 3 0 4 1 5 0",
     "1 2 2 1 3 0 6 1 7 0", PartingKind::Labels, 4, Side(4, 1), Side(6, 1)},
    {"labels that differ at the end of a chain", "1 1 2 1 3 2 4 0 5 0", "1 1 2 1 3 2 6 0 7 0",
     PartingKind::Labels, 4, Side(4, 0), Side(6, 0)},
};

// The parting's own fields; where its marks stand is the place table's.
TEST(RunComparisonWithPlaces, TellsWhereTheTreesFirstPart)
{
    for (const PartingRow& row : kPartingRows) {
        SCOPED_TRACE(row.name);
        const PartingPlaces parting = RunComparisonWithPlaces(row.first, row.second).places.parting;
        EXPECT_EQ(parting.kind, row.kind);
        EXPECT_EQ(parting.node, row.node);
        // The pairs are taken by value, because `parting` is const and `at` has to be cleared
        // before the comparison. Side() leaves `at` empty, so without the reset a side whose place
        // is known would never match its row.
        for (auto [side, expected] :
             {std::pair{parting.first, row.inFirst}, std::pair{parting.second, row.inSecond}}) {
            side.at.reset();
            EXPECT_EQ(side, expected);
        }
    }
}

// The line puts the smaller label first whichever tree holds it, so "1 4 9" is the answer both for
// 9 against 4 and for 4 against 9. Only firstLabel and secondLabel keep the order of the trees,
// and the first two cases check it both ways.
TEST(RunComparisonWithPlaces, SaysWhichLabelEachTreeHolds)
{
    for (const auto& [first, second, line, label1, label2] :
         {std::tuple{"9 0", "4 0", "1 4 9", 9, 4}, std::tuple{"1 1 4 0", "1 1 9 0", "1 4 9", 4, 9},
          std::tuple{"1 2 37810 0 37804 0", "1 2 37804 0 37810 0", "1 37804 37810", 37810,
                     37804}}) {
        SCOPED_TRACE(first);
        const Answer answer = RunComparisonWithPlaces(first, second);
        EXPECT_EQ(answer.line, line);
        EXPECT_EQ(answer.places.firstLabel, label1);
        EXPECT_EQ(answer.places.secondLabel, label2);
    }
}

TEST(RunComparisonWithPlaces, TellsTheChangeRecordedBeforeTheOneRefused)
{
    // In the first case node 2 is 2 in one tree and 8 in the other, at offset 4 in both. That
    // exchange is recorded, and the later 6 against 9 is the change that is refused. `tree` and
    // the other fields not named here must keep their defaults.
    const RecordedPlaces exchange{.kind = AnswerKind::LabelExchange,
                                  .node = 2,
                                  .secondNode = 2,
                                  .firstLabel = 2,
                                  .secondLabel = 8,
                                  .firstAt = 4,
                                  .secondAt = 4};
    // Node 2, labelled 5, is a leaf in the first text and has the child 9 in the second. The leaf
    // is node 3 of tree 2 at offset 8, and secondNode and firstAt give its parent, node 2 at
    // offset 4 of the first text. The later 6 against 7 is then refused.
    const RecordedPlaces leaf{.kind = AnswerKind::ExtraLeaf,
                              .tree = 2,
                              .node = 3,
                              .secondNode = 2,
                              .firstLabel = 9,
                              .firstAt = 4,
                              .secondAt = 8};
    // The last case expects an empty record: node 2 differs in its label and its child count at
    // once, so there is no earlier change to tell of.
    for (const auto& [first, second, recorded] :
         {std::tuple{"1 5 2 0 3 0 4 0 5 0 6 0", "1 5 8 0 3 0 4 0 5 0 9 0", exchange},
          std::tuple{"1 2 5 0 6 0", "1 2 5 1 9 0 7 0", leaf},
          std::tuple{"1 1 2 0", "1 1 3 1 8 0", RecordedPlaces{}}}) {
        SCOPED_TRACE(first);
        const Answer answer = RunComparisonWithPlaces(first, second);
        EXPECT_EQ(answer.places.kind, AnswerKind::MoreThanOneChange);
        EXPECT_EQ(answer.places.recorded, recorded);
    }
}

// Which of the two located exception types a row expects; the test derives it from the catch
// clause that was entered.
enum class Failure { Conversion, Range };

struct ErrorRow {
    const char* name;
    const char* first; // the failing token marked "[...]"
    const char* second;
    Failure failure;
    const char* message;
};

// Several rows fix which error wins when a pair of texts has more than one fault. Tokens of both
// texts are converted before either tree is judged, so "5 1" against "1 x" fails on the x. A
// negative count in the second tree also comes before the finding that the first is not balanced.
// Within one kind of error the first text goes first.
const ErrorRow kErrorRows[] = {
    {"bad token at the very start", "[x] 0", "5 0", Failure::Conversion,
     "'x' is not a valid integer value"},
    {"bad token in the second text though the first is malformed", "5 1", "1 [x]",
     Failure::Conversion, "'x' is not a valid integer value"},
    {"multi-byte characters in a bad token", "1 1 [2\xc3\xa9\xe2\x82\xac] 0", "5 0",
     Failure::Conversion, "'2\xc3\xa9\xe2\x82\xac' is not a valid integer value"},
    {"bad token at the very end after runs of spaces", "5 0", "5     [0,]", Failure::Conversion,
     "'0,' is not a valid integer value"},
    {"the first text's bad token before the second's", "[3,0]", "y", Failure::Conversion,
     "'3,0' is not a valid integer value"},
    {"bad token after the tree's end", "5 0 [7-]", "5 0", Failure::Conversion,
     "'7-' is not a valid integer value"},
    {"negative child count in the first tree", "1 [-1]", "5 0", Failure::Range,
     "Range check error"},
    {"negative count in the second tree though the first is not balanced", "1 2 2 1 3 1 4 0 5 0",
     "5 [-1]", Failure::Range, "Range check error"},
    {"the first tree's negative count before the second's", "1 1 2 [-3]", "5 -1", Failure::Range,
     "Range check error"},
    {"the first negative count of the walk", "1 2 2 [-1] 3 -2", "5 0", Failure::Range,
     "Range check error"},
};

TEST(RunComparisonWithPlaces, LocatesTheErrors)
{
    for (const ErrorRow& row : kErrorRows) {
        SCOPED_TRACE(row.name);
        const MarkedText first = Unmark(row.first);
        const MarkedText second = Unmark(row.second);
        // Each row marks exactly one token in one of its texts, and the text holding the mark is
        // the one the error must name. If a row had no mark, at(0) would throw and fail the test.
        // Spans count bytes: the bad token of the multi-byte row runs from 4 to 10, six bytes for
        // three characters.
        const bool inFirst = !first.marks.empty();
        const int text = inFirst ? 1 : 2;
        const TextSpan expected = (inFirst ? first : second).marks.at(0).span;
        // Stays empty if RunComparison does not throw, and the comparison with the row's message
        // then fails, so no separate check for a missing error is needed.
        std::string rightMessage;
        try {
            RunComparison(first.text, second.text);
        } catch (const std::runtime_error& error) {
            rightMessage = error.what();
        }
        EXPECT_EQ(rightMessage, row.message);
        // The parameter is generic because the test relies on no common base that offers text()
        // and span(); each catch clause passes its own type and the matching Failure.
        const auto check = [&](const auto& error, Failure failure) {
            EXPECT_EQ(failure, row.failure);
            EXPECT_STREQ(error.what(), row.message);
            EXPECT_EQ(error.text(), text);
            EXPECT_EQ(error.span(), expected);
        };
        try {
            RunComparisonWithPlaces(first.text, second.text);
            // Reached only when nothing was thrown. Without it a row whose error had vanished
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            check(error, Failure::Conversion);
        } catch (const RangeError& error) {
            check(error, Failure::Range);
        }
    }
}

TEST(RunComparisonWithPlaces, FindsAPlaceDeepInALongText)
{
    // A chain of 50,000 nodes, its labels 1, 2, ..., one label changed near the end: the named
    // tokens lie far beyond any window the tokeniser reads at once.
    std::string first;
    std::string second;
    constexpr int kNodes = 50'000;
    std::size_t changedAt = 0;
    for (int k = 1; k <= kNodes; ++k) {
        // The last node has no children and no space after its count, so both texts end right at a
        // token.
        const std::string count = k == kNodes ? " 0" : " 1 ";
        // Node 49,997 becomes -9 in the second text. Up to here both texts are byte for byte the
        // same, so the size of the first one, taken before the label is added, is the changed
        // token's offset in both.
        if (k == kNodes - 3) {
            changedAt = first.size();
            second += "-9" + count;
        } else {
            second += std::to_string(k) + count;
        }
        first += std::to_string(k) + count;
    }
    const Answer answer = RunComparisonWithPlaces(first, second);
    // The smaller label comes first, hence -9 before 49997. In this chain each label equals its
    // node's preorder number, which is why the same value is expected as the node.
    EXPECT_EQ(answer.line, "1 -9 " + std::to_string(kNodes - 3));
    EXPECT_EQ(answer.places.node, static_cast<std::size_t>(kNodes - 3));
    EXPECT_EQ(answer.places.firstAt, changedAt);
    EXPECT_EQ(answer.places.secondAt, changedAt);
    ASSERT_EQ(answer.places.firstMarks.size(), 1u);
    // The marks begin at the same offset but differ in length: five bytes for "49997" in the first
    // text, two for "-9" in the second.
    EXPECT_EQ(answer.places.firstMarks[0].span,
              (TextSpan{changedAt, changedAt + std::to_string(kNodes - 3).size()}));
    EXPECT_EQ(answer.places.secondMarks[0].span, (TextSpan{changedAt, changedAt + 2}));
}

// The spans of `all` at `indices`, in their order.
std::vector<TextSpan> SpansAt(const std::vector<TextSpan>& all,
                              const std::vector<std::size_t>& indices)
{
    // An index given twice yields its span twice, as LocateTokens is expected to do. Each index
    // must be below all.size(), since operator[] does not check it.
    std::vector<TextSpan> spans;
    for (const std::size_t index : indices) {
        spans.push_back(all[index]);
    }
    return spans;
}

TEST(LocateTokens, AgreesWithASplitOnRandomTexts)
{
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(5);
    // A number from 0 to bound - 1. The bound must be at least 1, because 0 would wrap round to
    // the largest std::size_t.
    const auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    for (int k = 0; k < 3000; ++k) {
        std::string text;
        // Lengths run from 0 to 299. An empty text is worth having: it has no tokens, so the
        // expected list is empty and even index 0 must be refused.
        for (std::size_t length = below(300); length > 0; --length) {
            // Spaces in runs of every length, tokens of every length, across eight-byte words.
            text += below(3) == 0 ? ' ' : "1x\xc3-"[below(4)];
        }
        const std::vector<TextSpan> all = SplitTokens(text);
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < all.size(); ++index) {
            // Takes about a quarter of the tokens and repeats about a quarter of those. The
            // indices never decrease but may be equal, so this also checks that repeats are
            // accepted.
            if (below(4) == 0) {
                indices.push_back(index);
                if (below(4) == 0) {
                    indices.push_back(index);
                }
            }
        }
        // LocateTokens is checked without and with the number of tokens; knowing the count must
        // not change the result. The text is printed on failure, as it exists nowhere else.
        ASSERT_EQ(LocateTokens(text, indices), SpansAt(all, indices)) << "text [" << text << "]";
        ASSERT_EQ(LocateTokens(text, indices, all.size()), SpansAt(all, indices))
            << "counted, text [" << text << "]";
        // The number of tokens is the smallest index that is out of range, so an error of one in
        // the bound shows up here.
        const std::size_t past = all.size();
        EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{past}), std::out_of_range);
        EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{past}, all.size()),
                     std::out_of_range);
    }
}

// Texts of many blocks of four windows, with runs of spaces and tokens longer than a window, so
// that blocks begin and end inside both, and tokens sought in the first block and far after it.
TEST(LocateTokens, AgreesWithASplitOnLongTexts)
{
    std::mt19937 random(7);
    const auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    for (int k = 0; k < 400; ++k) {
        std::string text;
        const std::size_t length = below(3000);
        // The last run may carry the text past `length`, by up to 299 bytes.
        while (text.size() < length) {
            const bool spaces = below(2) == 0;
            // A quarter of the runs are 1 to 300 bytes long and the others 1 to 3. Neighbouring
            // runs of the same sort join, so a token can mix characters and a stretch of spaces
            // can be longer still.
            const std::size_t run = below(4) == 0 ? below(300) + 1 : below(3) + 1;
            // The byte \xc3 is negative where char is signed. It belongs to a token like any other
            // byte that is not a space.
            text.append(run, spaces ? ' ' : "7x\xc3-"[below(4)]);
        }
        const std::vector<TextSpan> all = SplitTokens(text);
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < all.size(); ++index) {
            // About one token in eight, and none twice, which leaves wide gaps between the tokens
            // sought.
            if (below(8) == 0) {
                indices.push_back(index);
            }
        }
        ASSERT_EQ(LocateTokens(text, indices), SpansAt(all, indices)) << "text [" << text << "]";
        ASSERT_EQ(LocateTokens(text, indices, all.size()), SpansAt(all, indices))
            << "counted, text [" << text << "]";
        // Without a token, all.size() - 1 would wrap round, and front() and back() would be
        // undefined.
        if (!all.empty()) {
            ASSERT_EQ(LocateTokens(text, std::vector<std::size_t>{all.size() - 1}),
                      std::vector<TextSpan>{all.back()});
            // The first and last tokens together make the search cover the whole text with nothing
            // wanted in between.
            ASSERT_EQ(LocateTokens(text, std::vector<std::size_t>{0, all.size() - 1}, all.size()),
                      (std::vector<TextSpan>{all.front(), all.back()}));
        }
        EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{all.size()}), std::out_of_range);
    }
}

// Indices out of order are refused, also when one stands in each half of the text, where the
// two halves would each be in order.
TEST(LocateTokens, RefusesIndicesOutOfOrder)
{
    // Ten tokens, each digit being its own index. All the indices used below exist, so the
    // exception must come from their order and not from their range.
    const std::string text = "0 1 2 3 4 5 6 7 8 9";
    EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{9, 1}), std::invalid_argument);
    EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{9, 1}, 10), std::invalid_argument);
    // Here both indices lie in the first half, so the order must also be checked within one half.
    EXPECT_THROW(LocateTokens(text, std::vector<std::size_t>{2, 1}, 10), std::invalid_argument);
}

} // namespace
