#pragma once

// Where an answer is: the nodes and tokens of the two tree texts that a result line is about,
// found after the answer from what the request's steps already know.
//
// Nodes are counted in preorder from 1, so node N is the N-th pair of its text: its label is
// the text's token 2N - 1 and its child count token 2N (tokens counted from 1). Places are
// byte offsets into the texts as they were passed.

#include "explain/differences.h"
#include "explain/excerpt.h"
#include "explain/mark_role.h"
#include "explain/parting.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a result line means, told apart more finely than the line itself does.
enum class AnswerKind : std::uint8_t {
    TreesSame,         // "1": the trees are the same, node for node
    LabelExchange,     // "1 a b": the labels a < b exchanged
    ExtraLeaf,         // "1 c": one tree has a leaf the other lacks
    MoreThanOneChange, // "1": the comparison met a change it could not accept
    UnnamedDifference, // "1": the trees differ, yet the comparison recorded no change
    NotBalanced,       // "0": the first tree is not balanced
    EmptyText,         // "-1": a text that holds no numbers
    OddCount,          // "-1": a text with an odd count of numbers
    EndsInsideTree,    // "-1": the numbers run out before the tree is whole
};

// A marked range of one text. `span` begins at the first byte of a token and ends after the
// last byte of a token (the same or a later one).
struct Mark {
    TextSpan span;
    MarkRole role = MarkRole::Place;

    friend bool operator==(const Mark&, const Mark&) = default;
};

// One tree's side of where the two trees first part (FirstParting, explain/parting.h).
struct PartingSide {
    std::int64_t label = 0;        // the parting node's label in this tree
    std::size_t childCount = 0;    // and its child count
    ChildRange run;                // Children: the run of its children that differs
    NodeRange runNodes;            // Children: the preorder numbers of the run's subtrees
    std::optional<std::size_t> at; // where this text's Place mark starts: the first label of the
                                   // run, or the node's label for Labels and for an empty run

    friend bool operator==(const PartingSide&, const PartingSide&) = default;
};

struct PartingPlaces {
    PartingKind kind = PartingKind::None;
    std::size_t node = 0; // the parting pair's preorder number, the same in both trees
    PartingSide first;    // tree 1
    PartingSide second;   // tree 2

    friend bool operator==(const PartingPlaces&, const PartingPlaces&) = default;
};

// A change the comparison recorded before it met one it could not accept.
struct RecordedPlaces {
    AnswerKind kind = AnswerKind::TreesSame; // LabelExchange, ExtraLeaf; TreesSame: none
    int tree = 1;                            // ExtraLeaf: the tree that has the leaf
    // LabelExchange: the mismatch in tree 1 and its counterpart in tree 2, the labels each holds
    // there and their bytes. ExtraLeaf: the leaf in `tree` and the node that lacks it in the
    // other; firstLabel the leaf's label; firstAt and secondAt the labels of those two nodes,
    // the one in text 1 and the one in text 2.
    std::size_t node = 0;
    std::size_t secondNode = 0;
    std::int64_t firstLabel = 0;
    std::int64_t secondLabel = 0;
    std::optional<std::size_t> firstAt;
    std::optional<std::size_t> secondAt;

    friend bool operator==(const RecordedPlaces&, const RecordedPlaces&) = default;
};

// Where the answer of one request is. Per kind (a "pair" is a node's label and child count,
// the span from the first byte of the one to the last of the other):
//
//   TreesSame          nothing: no node, no token, no marks.
//   LabelExchange      node: the preorder number in tree 1 of the first mismatch, secondNode
//                      its counterpart's in tree 2; firstNumber, secondNumber: a < b as in the
//                      line; firstLabel, secondLabel: the labels tree 1 and tree 2 hold there;
//                      firstAt, secondAt: the two labels; marks: that label in each text
//                      (Place).
//   ExtraLeaf          tree: the tree that has the leaf; node: the leaf's number in it,
//                      secondNode: the number, in the other tree, of the node that lacks it;
//                      firstNumber: the leaf's label (not negated); firstAt or secondAt (the
//                      one of `tree`): the leaf's label; marks: the leaf's pair in its text and
//                      the pair of the node that lacks it in the other (both Place).
//   MoreThanOneChange  node, secondNode: the numbers in tree 1 and tree 2 of the pair where
//                      the comparison met the change it could not accept; firstAt, secondAt:
//                      their labels; parting: where the trees first part; recorded: the change
//                      recorded before the walk reached that pair, if any. Marks in each text:
//                      the first parting (Place: the parting labels, or the run of children,
//                      from its first label to its last count, or the parting node's pair in a
//                      text whose run is empty), then that pair's label when the labels were
//                      refused, its pair when the child counts were, then the recorded change
//                      as LabelExchange or ExtraLeaf would mark it (Context).
//   UnnamedDifference  node, secondNode: the parting pair's number, where the comparison met
//                      child counts that differ and matched the children by label alone;
//                      firstAt, secondAt: its labels; parting: where the trees first part,
//                      always at children. Marks in each text: the first parting as above
//                      (Place), then the parting node's pair (Context).
//   NotBalanced        node: the first node of tree 1 in preorder whose children's heights
//                      differ by more than one; firstNumber, secondNumber: the heights of its
//                      tallest and its shortest child (the first of each in child order; a
//                      leaf's height is 1); firstAt: its label; firstMarks: its label (Place),
//                      the tallest child's label, the shortest child's label (Context).
//   EmptyText          tree: the text that holds no numbers; nothing else.
//   OddCount           tree: the text with the odd count; firstAt or secondAt: its last
//                      number; marks there: that number (Place).
//   EndsInsideTree     tree: the text; node: the innermost node still waiting for a child (the
//                      last in preorder whose children do not all stand in the text);
//                      firstAt or secondAt: its label; marks there: its pair (Place), then the
//                      text's last number (Context) unless that is the pair's own count.
//
// The -1 kinds name the first text that encodes no tree, in the order the request checks
// them. In every list of marks the Place that the answer names first stands first (firstAt,
// secondAt; for MoreThanOneChange and UnnamedDifference the parting's `at`); a mark that would lie
// inside an earlier one of its text is left out (the exchange recorded at the very pair whose child
// counts were then refused); a text the answer says nothing about has no marks. Fields a kind does
// not name keep their starting values.
struct AnswerPlaces {
    AnswerKind kind = AnswerKind::TreesSame;
    int tree = 1;
    std::size_t node = 0;
    std::size_t secondNode = 0;
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
    std::int64_t firstLabel = 0;
    std::int64_t secondLabel = 0;
    std::optional<std::size_t> firstAt;  // a byte offset in the first text
    std::optional<std::size_t> secondAt; // a byte offset in the second text
    PartingPlaces parting;
    RecordedPlaces recorded;
    std::vector<Mark> firstMarks;
    std::vector<Mark> secondMarks;
    // The trees around the places, for a picture: both trees for the comparison's kinds, tree
    // 1 for NotBalanced, the text for EndsInsideTree, none for the others.
    AnswerExcerpt excerpt;
};

struct Answer {
    std::string line;
    AnswerPlaces places;
    // Every place where the trees differ, whenever both are built (the line "1" or "0");
    // empty for "-1" (FindDifferences, explain/differences.h).
    Differences differences;
};

// RunComparison's twin: the same steps in the same order, shared with it, so the same line and
// the same errors, and then where the answer is. The errors are RunComparison's, the same types
// with the same what(), located: ConversionError::text() and span() give the text and the bytes
// of the token that did not convert, RangeError's those of the first negative child count in
// the order the trees are built (or, when there is no memory left to find it, unlocated: text()
// 0). Like RunComparison, throws std::bad_alloc when memory runs out otherwise.
// O(length of both texts): beyond RunComparison's work, at most one pass over each text, from
// each end up to the named token nearest the other and never past its middle token, a
// descent from the root to each named node, which gathers the excerpt too (GatherExcerpt, or
// for EndsInsideTree one more pass over the refused sequence), for MoreThanOneChange and a "1"
// that names no change the walk to where the trees first part (FirstParting), and for
// NotBalanced one pass over the nodes of tree 1 below its root's chain of only children, with
// a scratch of 4 bytes per node; and, when both trees are built, FindDifferences.
Answer RunComparisonWithPlaces(std::string_view first, std::string_view second);
