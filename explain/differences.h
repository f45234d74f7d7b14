#pragma once

// Every place where two built trees differ, apart from the rule's answer: the list a person
// reads one entry at a time, as a line diff lists its hunks.
//
// The roots are paired; at two paired nodes whose subtrees are not the same, labels that differ
// are one ChangedLabel, and their children are paired in three steps: as many identical
// subtrees as can be, in order; then, in each gap between those, children with equal labels,
// in order; then, in each smaller gap left, children by position. A pair so made that is not
// identical is looked into the same way. A child left unpaired is Removed (tree 1) or Added
// (tree 2), unless a removed subtree is identical to an added one: then the two are one Moved.
// A gap too long to align is one ReplacedRun.
//
// Every entry is counted; the first kKeptChanges, in preorder of their place in tree 1 (an
// entry of tree 2 alone at the slot of tree 1 it stands beside), are kept.

#include "explain/excerpt.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ChangeKind : std::uint8_t {
    ChangedLabel, // two paired nodes whose labels differ
    Removed,      // a subtree of tree 1 that tree 2 lacks
    Added,        // a subtree of tree 2 that tree 1 lacks
    Moved,        // a subtree of tree 1 that stands elsewhere, identical, in tree 2
    ReplacedRun,  // a run of children too long to align, tree 1's against tree 2's
};

inline constexpr std::size_t kKeptChanges = 10'000;
// The entries, from the first, whose excerpt is gathered for a picture.
inline constexpr std::size_t kPicturedChanges = 100;
// The most unpaired children of one gap that are aligned; past it the gap is one ReplacedRun.
inline constexpr std::size_t kAlignedGap = 10'000;

// One tree's side of an entry. Nodes are numbered in preorder from 1; children from 0.
//   ChangedLabel  node: the node; label: its label; span: its label's bytes.
//   Removed       tree 1: node, label: the subtree's root; size: its nodes; span: its pairs,
//                 from the root's label to the last count. Tree 2: node: the node paired with
//                 the removed root's parent; slot: the child before which it would stand (the
//                 child count for after the last); span: empty, at that child's label or,
//                 for after the last, just after the node's subtree.
//   Added         the same, the trees' roles swapped.
//   Moved         each tree: node, label, size and span of the subtree where it stands.
//   ReplacedRun   each tree: node: the parent; slot, slotEnd: the run of its children
//                 [slot, slotEnd); size: the nodes of the run's subtrees; span: their pairs
//                 (empty at the slot for an empty run).
struct ChangeSide {
    std::size_t node = 0;
    std::size_t parent = 0; // the node's parent (0 for the root); for a slot, `node` itself
    std::int64_t label = 0;
    std::size_t size = 0;
    std::size_t slot = 0;
    std::size_t slotEnd = 0;
    TextSpan span;

    friend bool operator==(const ChangeSide&, const ChangeSide&) = default;
};

struct Change {
    ChangeKind kind = ChangeKind::ChangedLabel;
    ChangeSide first;  // tree 1
    ChangeSide second; // tree 2

    friend bool operator==(const Change&, const Change&) = default;
};

struct Differences {
    std::size_t total = 0;       // every entry found; 0 for trees that are the same
    std::vector<Change> changes; // the first min(total, kKeptChanges), in preorder of place
    // For the first min(changes.size(), kPicturedChanges) entries, both trees around it.
    std::vector<AnswerExcerpt> excerpts;

    friend bool operator==(const Differences&, const Differences&) = default;
};
