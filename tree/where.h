#pragma once

// Where an answer is: the nodes and tokens of the two tree texts that a result line is about,
// found after the answer from what the request's steps already know.
//
// Nodes are counted in preorder from 1, so node N is the N-th pair of its text: its label is
// the text's token 2N - 1 and its child count token 2N (tokens counted from 1). Places are
// byte offsets into the texts as they were passed.

#include "tree/excerpt.h"
#include "tree/mark_role.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a result line means, told apart more finely than the line itself does.
enum class AnswerKind : std::uint8_t {
    TreesSame,         // "1": the comparison recorded nothing
    LabelExchange,     // "1 a b": the labels a < b exchanged
    ExtraLeaf,         // "1 c": one tree has a leaf the other lacks
    MoreThanOneChange, // "1": the comparison met a change it could not accept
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

// Where the answer of one request is. Per kind (a "pair" is a node's label and child count,
// the span from the first byte of the one to the last of the other):
//
//   TreesSame          nothing: no node, no token, no marks.
//   LabelExchange      node: the preorder number in tree 1 of the first mismatch, secondNode
//                      its counterpart's in tree 2; firstNumber, secondNumber: a < b as in the
//                      line; firstAt, secondAt: the two labels; marks: that label in each text
//                      (Place).
//   ExtraLeaf          tree: the tree that has the leaf; node: the leaf's number in it,
//                      secondNode: the number, in the other tree, of the node that lacks it;
//                      firstNumber: the leaf's label (not negated); firstAt or secondAt (the
//                      one of `tree`): the leaf's label; marks: the leaf's pair in its text and
//                      the pair of the node that lacks it in the other (both Place).
//   MoreThanOneChange  node, secondNode: the numbers in tree 1 and tree 2 of the pair where
//                      the comparison met the change it could not accept; firstAt, secondAt:
//                      their labels; marks in each text: that node's label when the labels
//                      were refused, its pair when the child counts were (Place), then the
//                      change recorded before the walk reached that pair, if any, as
//                      LabelExchange or ExtraLeaf would mark it (Context).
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
// them. In every list of marks the one whose start the answer names (firstAt, secondAt) stands
// first; a mark that would lie inside an earlier one of its text is left out (the exchange
// recorded at the very pair whose child counts were then refused); a text the answer says
// nothing about has no marks. Fields a kind does not name keep their starting values.
struct AnswerPlaces {
    AnswerKind kind = AnswerKind::TreesSame;
    int tree = 1;
    std::size_t node = 0;
    std::size_t secondNode = 0;
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
    std::optional<std::size_t> firstAt;  // a byte offset in the first text
    std::optional<std::size_t> secondAt; // a byte offset in the second text
    std::vector<Mark> firstMarks;
    std::vector<Mark> secondMarks;
    // The trees around the places, for a picture: both trees for the comparison's kinds, tree
    // 1 for NotBalanced, the text for EndsInsideTree, none for the others.
    AnswerExcerpt excerpt;
};

struct Answer {
    std::string line;
    AnswerPlaces places;
};

// RunComparison's twin: the same steps in the same order, shared with it, so the same line and
// the same errors, and then where the answer is. The errors are RunComparison's, the same types
// with the same what(), located: ConversionError::text() and span() give the text and the bytes
// of the token that did not convert, RangeError's those of the first negative child count in
// the order the trees are built (or, when there is no memory left to find it, unlocated: text()
// 0). Like RunComparison, throws std::bad_alloc when memory runs out otherwise.
// O(length of both texts): beyond RunComparison's work, at most one pass over each text, from
// each end up to the named token nearest the other and never past its middle token, a
// descent from the root to each named node, and for NotBalanced one
// pass over the nodes of tree 1 below its root's chain of only children, with a scratch of 4
// bytes per node.
Answer RunComparisonWithPlaces(std::string_view first, std::string_view second);
