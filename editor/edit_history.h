#pragma once

// The undo history of a line editor. It keeps, for each change, where it happened and the
// bytes it removed; the bytes a change added are read back from the text only when the change
// is undone, so the history never holds a copy of the text.
//
// Changes are grouped as QLineEdit groups them: a run of typing, a run of Backspace, a run of
// Delete, each ended by a cursor move (separate()) or by a change of another kind; removing a
// selection starts a group that takes in whatever follows until the next separation. One undo
// takes back one group and puts cursor and selection where they were before it.

#include "editor/text_buffer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class EditHistory {
public:
    enum class Kind {
        Typing,    // bytes inserted at the cursor, nothing removed
        Backspace, // bytes removed before the cursor
        Delete,    // bytes removed after the cursor
        Selection, // a selection removed, perhaps with bytes in its place (typing, a paste)
    };

    struct Caret {
        std::size_t anchor = 0;
        std::size_t cursor = 0;
    };

    void clear() noexcept;
    // Ends the current group; the next change starts a new one.
    void separate() noexcept { separated_ = true; }

    // Records that the bytes [position, position + removed.size()) were replaced by `added`
    // bytes, with the cursor and selection as `before` until then. Drops what could be redone.
    // A selection replaced by bytes groups on as typing does. `endsGroup` separates after the
    // change (a paste). Returns the removed bytes where the history keeps them, valid until
    // its next change. Throws std::bad_alloc and is unchanged, `removed` too, when memory
    // cannot be had.
    std::string_view record(Kind kind, std::size_t position, std::string&& removed,
                            std::size_t added, Caret before, bool endsGroup);

    bool canUndo() const noexcept { return done_ > 0; }
    bool canRedo() const noexcept { return done_ < groups_.size(); }

    // Takes back the last group on `text`, which must be the text the history was recorded
    // on; returns where cursor and selection go. Costs the bytes of the group's changes.
    // `removed` is set to the bytes of the text before in that span. Both are set before the
    // text changes.
    // Throws std::bad_alloc when memory cannot be had, with text and history as they were; or,
    // in the rare case that even putting the group's first steps back fails, with the text
    // partly stepped inside the span and the history cleared (neither undo nor redo
    // available).
    // `span` is set to the smallest range that covers every change of the group: the bytes
    // [position, position + removed) of the text before were replaced by `added` bytes.
    struct Span {
        std::size_t position = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };
    Caret undo(TextBuffer& text, Span& span, std::string& removed);
    // Does the last undone group again.
    Caret redo(TextBuffer& text, Span& span, std::string& removed);

    // Whether the history fits `text`: each applied change's added bytes, and each undone
    // one's removed bytes, lie within the text as it is or was between the changes, and the
    // carets the groups restore lie within the text they restore. For tests of the editor's
    // invariant; costs the groups' changes.
    bool fits(const TextBuffer& text) const noexcept;

private:
    // Layout and invariant are described in edit_history.cpp.
    struct Edit {
        std::size_t position = 0;
        std::string removed;
        std::size_t addedSize = 0;
        std::string added; // filled only while the edit is undone
    };
    struct Group {
        Caret before;
        // Where a redo of the group before leaves cursor and selection: `redone`, or for a
        // group that began with typing one character past it, counted in the text as that redo
        // leaves it (QLineEdit notes the place after its first typed unit, and a redo of the
        // group before applies that count to the text without it).
        Caret redone;
        bool redoneStepsOver = false;
        Kind last = Kind::Typing;
        bool separatedBefore = false; // by a cursor move, not only by a change of kind
        std::vector<Edit> edits;
    };

    std::vector<Group> groups_;
    std::size_t done_ = 0;
    bool separated_ = false;
};
