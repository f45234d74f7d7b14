#pragma once

// The list of every difference of the last answer, as the result field steps through it: which
// entry is the current one, and the marks that show the entries in the two tree fields.

#include "editor/text_mark.h"
#include "explain/differences.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The bytes of `text` that show one side of an entry in its field: `span` where it holds a byte;
// an empty one (the slot of a subtree the other tree has) widened to the token at it, or where
// only spaces follow, to the token before it. O(the tokens' length).
TextSpan ShownSpan(TextSpan span, std::string_view text);

class DifferenceList {
public:
    // Takes the answer's list; the current entry is the first. O(1).
    void Reset(Differences differences);
    // No list: after an edit of either field, whose marks no longer stand where the list says.
    void Clear();

    // Whether there is an entry to step to.
    bool Empty() const { return differences_.changes.empty(); }
    const Differences& All() const { return differences_; }
    // The current entry's index among the kept ones, from 0; Empty() has none.
    std::size_t CurrentIndex() const { return current_; }
    const Change& Current() const { return differences_.changes[current_]; }
    // Its excerpt, for the first kPicturedChanges entries; none beyond them.
    const AnswerExcerpt* CurrentExcerpt() const;

    // The next entry (after the last, the first) or the previous one (before the first, the
    // last). Nothing without entries. O(1).
    void Step(bool forward);

    // The marks of tree `tree`'s text `text` (1 or 2): the current entry's first, as Place, so
    // that the field's cursor goes to it, then every other kept entry's as Context, each over
    // its ShownSpan. O(kept entries).
    std::vector<TextMark> Marks(int tree, std::string_view text) const;

private:
    Differences differences_;
    std::size_t current_ = 0;
};
