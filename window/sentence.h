#pragma once

// What an answer means and where, in one sentence for a person: the result field's hint.

#include "explain/differences.h"
#include "explain/where.h"

#include <cstddef>
#include <string>
#include <string_view>

// The sentence for `places`, the places of the answer for the texts `first` and `second`, in
// the language of the installed translation (Czech where there is none), UTF-8. Nodes are
// named by their number in preorder and tokens by the position of their first character in
// their text, both counted from 1; a position counts characters (code points), not bytes.
// The texts are those the answer came from, so they are ASCII (every token converted) and a
// character is a byte. O(1) but for the sentence's own length.
std::string AnswerSentence(const AnswerPlaces& places, std::string_view first,
                           std::string_view second);

// The position, counted in characters from 1, of the character that starts at byte `offset`
// of the UTF-8 text `text` (at most its size), for a text that may hold any characters; the
// sentences' positions agree with it. O(offset).
std::size_t CharacterPosition(std::string_view text, std::size_t offset);

// The sentence for a request that ended in an error: in text `text` (1 or 2) at byte `offset` of
// `source`, that text, or, for `text` 0, at no place; `resultKept` when the result field still
// holds an earlier answer, which the sentence then says it is. O(offset).
std::string ErrorSentence(int text, std::string_view source, std::size_t offset, bool resultKept);

// The hint's line that names the keys which move a field's cursor from mark to mark. O(1).
std::string MarkKeysSentence();

// What follows AnswerSentence when the trees differ: the list of every difference summed up
// (how many places, equal changes counted together, how many more than the kept ones there
// are), then entry `current` of the kept ones (from 0): "Rozdíl 3 z 17: ...", which names its
// node in each tree, its characters and a subtree's size. Empty when the list is (the trees
// are the same, or no two trees were built). The texts are those the answer came from.
// O(kept entries · log) for the summary, which sorts them by change.
std::string DifferencesSentence(const Differences& differences, std::size_t current,
                                std::string_view first, std::string_view second);

// The hint's line that names the keys which step the result field through the differences.
// O(1).
std::string DifferenceKeysSentence();
