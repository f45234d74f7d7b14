#pragma once

// A bounded excerpt of a tree around the places an answer names: the boxes a picture of the
// answer draws, gathered while the tree (or the sequence of a text that encodes none) still
// exists. It holds at most about 64 boxes a tree whatever the tree's size; folds stand for what
// is left out, with exact counts.
//
// What is drawn around the places:
//   - the path from the root to each place, one box per node; a run of more than 6 nodes
//     between two drawn nodes that are kept anyway (the root, a node where paths to two places
//     part, a place) keeps its first 2 and its last 3 and folds the rest into one FoldedPath
//     box; a node of a path (or where paths part) whose other children are not drawn has one
//     FoldedSiblings box for all of them after the children the paths take;
//   - the siblings of each place in child order, at most 7 boxes around the places under one
//     parent (a missing slot taking one of them, as the child the other tree has there would),
//     the others folded into a FoldedSiblings box on either side;
//   - the children of a place whose children are asked for, one level: the first 7 and a
//     FoldedSiblings box for the rest, or, where some of them are places too, 7 around those;
//   - missing slots (dashed) where the other tree has a child that this one lacks, or where
//     the text ends before a node's children.

#include "explain/mark_role.h"
#include "tree/tree.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class ExcerptBoxKind : std::uint8_t {
    Node,           // a node of the tree
    FoldedPath,     // "⋯ N": `folded` nodes of a path between two drawn ones
    FoldedSiblings, // "+N": `folded` siblings (or children) left out, on one side of a run;
                    // under a node of a path, after the children drawn, all the others
    MissingSlot,    // a dashed empty slot, or `folded` of them side by side: children the other
                    // tree has here and this one lacks, or that the text lacks
};

inline constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

struct ExcerptBox {
    ExcerptBoxKind kind = ExcerptBoxKind::Node;
    std::size_t parent = kNoParent; // the index of the box it hangs from; the top box has none
    TextSpan label;                 // Node: the label's bytes in its text
    std::size_t number = 0;         // Node: its preorder number, from 1
    std::size_t childCount = 0;     // Node: its child count (a negative count is none)
    std::size_t folded = 0;         // FoldedPath, FoldedSiblings: how many nodes it stands for;
                                    // MissingSlot: how many slots (1 for one)
    bool childrenDrawn = false;     // Node: some of its children (or folds of them) are boxes
                                    // here; false with childCount > 0 draws a fold marker
    std::optional<std::uint32_t> height; // Node: its subtree's height, where written under it
    std::optional<MarkRole> tint;        // Place, Context, or plain

    friend bool operator==(const ExcerptBox&, const ExcerptBox&) = default;
};

// Boxes in preorder of the drawing: a parent before its children, siblings in child order. The
// first box is the root's (or, for a text that encodes no tree, the first node's).
struct TreeExcerpt {
    std::vector<ExcerptBox> boxes;

    friend bool operator==(const TreeExcerpt&, const TreeExcerpt&) = default;
};

// What the picture of one answer draws; a tree that is not drawn is empty.
struct AnswerExcerpt {
    std::optional<TreeExcerpt> first;
    std::optional<TreeExcerpt> second;

    friend bool operator==(const AnswerExcerpt&, const AnswerExcerpt&) = default;
};

// One place an excerpt is drawn around, in one tree.
struct ExcerptFocus {
    const tUzel* node = nullptr;  // the node named, or the parent of the run named
    std::optional<MarkRole> tint; // the node's own tint; none leaves it plain
    bool children = false;        // its children are drawn, one level
    // A run of the node's children [runBegin, runEnd) that the answer is about, tinted
    // `runTint`; an empty run is a missing slot before child runBegin (after the last child
    // when runBegin is the child count). Without `run`, none.
    bool run = false;
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;
    MarkRole runTint = MarkRole::Place;
};

// An excerpt while its tree exists: the boxes, and for each box the node it draws (null for
// folds and slots), so that a caller can add what it knows of them (heights).
struct GatheredExcerpt {
    TreeExcerpt excerpt;
    std::vector<const tUzel*> nodes;
};

// The excerpt of `tree` around `focuses` (nodes of `tree`, at least one; a node named twice is
// drawn once, Place over Context), as the header describes: every focus's path from the root,
// the paths drawn down from where they part. Labels are left empty: a Node box's label is its
// text's token 2 * (number - 1), for the caller to locate with the other tokens it seeks.
// Throws std::invalid_argument for no focus, a focus outside `tree` or a run past its node's
// children, and std::bad_alloc.
// O(depth of the deepest focus * (focuses + log of the siblings along the way) + boxes), with
// no recursion and O(focuses + boxes) memory; at most about 30 boxes per focus (a path of 6
// nodes each with its fold, 7 siblings and 7 children with theirs).
GatheredExcerpt GatherExcerpt(const tStrom& tree, std::span<const ExcerptFocus> focuses);

// GatherExcerpt for two trees, the chains from their roots walked side by side: the same
// excerpts, the same errors, the same cost but for the two walks' loads overlapping, and but for
// the folds of paths that pair up. A run of a path in one tree and a run in the other, each the
// first of the other tree's at its depths, fold only the depths that both fold alone (neither
// folds where one draws its run whole), so that partners stand at the same depths; a run keeps
// its own fold where that would have it draw more than its first 3 or last 6 nodes beside a fold
// (or more than 10 whole).
std::array<GatheredExcerpt, 2> GatherExcerpts(const tStrom& first,
                                              std::span<const ExcerptFocus> firstFocuses,
                                              const tStrom& second,
                                              std::span<const ExcerptFocus> secondFocuses);

// The excerpt of a text whose numbers run out inside its tree (`sequence` of even size that
// CheckSequence refused): the innermost node still waiting (number `waiting`, found as the
// places find it) in the Place tint with a missing slot for each child it lacks (up to 4; of
// more, 3 and one MissingSlot box for the rest), its path from the first node, its siblings
// before it (the 6 nearest) and its last 3 children. Labels are left empty as
// above. Throws std::invalid_argument when `waiting` is not such a node of `sequence`,
// std::bad_alloc. One pass over the sequence, O(length); O(boxes) memory.
TreeExcerpt GatherWaitingExcerpt(const tPole& sequence, std::size_t waiting);
