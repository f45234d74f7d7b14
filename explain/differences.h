#pragma once

// Every place where two built trees differ, apart from the rule's answer: the list a person
// reads one entry at a time, as a line diff lists its hunks.
//
// The roots are paired; at two paired nodes whose subtrees are not the same, labels that differ
// are one ChangedLabel, and their children are paired in three steps: as many identical
// subtrees as can be, in order; then, in each gap between those, children with equal labels,
// in order: first those whose first children are the same, then the others, where several
// share a label the partner whose subtree agrees most; then, in each
// smaller gap left, children by position. A pair so made that is not identical is looked into
// the same way. A child left unpaired is Removed (tree 1) or Added (tree 2), unless a removed
// subtree is identical to an added one: then the two are one Moved. A gap too long to align is
// one ReplacedRun.
//
// Every entry is counted; the first kKeptChanges, in preorder of their place in tree 1 (an
// entry of tree 2 alone at the slot of tree 1 it stands beside), are kept.

#include "explain/excerpt.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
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
//   ChangedLabel  node: the node; parent: its parent (0 for the root); slot: its index among
//                 the parent's children (0 for the root); label: its label; size: the nodes of
//                 its subtree; span: its label's bytes.
//   Removed       tree 1: node, parent, slot, label and size as above, of the subtree's root;
//                 span: its pairs, from the root's label to the last count. Tree 2: node and
//                 parent: the node paired with the removed root's parent; slot: the child
//                 before which it would stand (the child count for after the last); label: that
//                 node's label; size 0; span: empty, at that child's label or, for after the
//                 last, just after the node's subtree (the end of the text's last pair there).
//   Added         the same, the trees' roles swapped.
//   Moved         each tree: node, parent, slot, label, size and span of the subtree where it
//                 stands, as for the removed root.
//   ReplacedRun   each tree: node and parent: the parent of the run; label: its label; slot,
//                 slotEnd: the run of its children [slot, slotEnd); size: the nodes of the
//                 run's subtrees; span: their pairs.
// slotEnd is slot + 1 for the sides that are a node, slot for those that are a slot between two.
struct ChangeSide {
    std::size_t node = 0;
    std::size_t parent = 0;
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
    // For the first min(changes.size(), kPicturedChanges) entries, both trees around it: the
    // entry's nodes in the Place tint (a ChangedLabel's with their children), a missing slot
    // where a subtree stands in the other tree only, a ReplacedRun's run tinted.
    std::vector<AnswerExcerpt> excerpts;

    friend bool operator==(const Differences&, const Differences&) = default;
};

// One tree of a request beside its text: the tree that BuildTree made from the text, and how
// many tokens the text holds (its sequence's size), so that tokens can be sought from the
// nearer end of the text.
struct TreeAndText {
    const tStrom& tree;
    std::string_view text;
    std::size_t tokenCount = 0;
};

// Every difference between tree 1 (`first`) and tree 2 (`second`), as the header describes;
// spans located in the texts, excerpts gathered for the first entries. Throws std::bad_alloc
// when memory runs out; nothing else for trees that their texts built.
// Cost, with no recursion: a walk over the pairs whose subtrees differ, skipping the identical
// children at both ends of each pair's children and aligning the rest in O(k * D) for k
// children and D unpaired ones (the labels of a gap's leftovers likewise); subtrees compared
// node for node, a gap of more than 64 children by keys made once from each child's run of
// slots, and once the comparisons have read four times the nodes of both trees, by a hash of
// every subtree made in one pass over each tree (8 bytes a node, freed on return), each pair
// the hashes call the same checked node for node; a note of every removed and added subtree,
// matched as moves by a sort; the kept entries' subtree sizes by a descent each, their tokens
// in one pass over each text from each end, and for each pictured entry an excerpt
// (GatherExcerpts).
Differences FindDifferences(const TreeAndText& first, const TreeAndText& second);
