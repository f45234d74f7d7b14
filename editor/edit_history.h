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

    // Every change of the history comes in two steps, so that an edit either happens whole or
    // not at all: prepare...() takes all the memory the change needs and changes nothing (it
    // throws std::bad_alloc when memory cannot be had); the caller then changes the text, and
    // commit() records the change, which cannot fail. A prepared change that is dropped
    // instead leaves the history as it was. Nothing else may change the history, nor the text
    // for an undo or redo, between the two.

    // A change ready to be recorded.
    class Record;
    // Prepares the record that the bytes [position, position + removed.size()) are replaced by
    // `added` bytes, with the cursor and selection as `before` until then. Committed, it drops
    // what could be redone; a selection replaced by bytes groups on as typing does, and
    // `endsGroup` separates after the change (a paste).
    Record prepare(Kind kind, std::size_t position, std::string removed, std::size_t added,
                   Caret before, bool endsGroup);
    // Records it; returns the removed bytes where the history keeps them, valid until its next
    // change.
    std::string_view commit(Record&& record) noexcept;

    bool canUndo() const noexcept { return done_ > 0; }
    bool canRedo() const noexcept { return done_ < groups_.size(); }

    // The smallest range that covers every change of a group: the bytes [position, position +
    // removed) of the text before were replaced by `added` bytes.
    struct Span {
        std::size_t position = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };
    // An undo or redo ready to be applied: the text's `span` is to be replaced by the pieces
    // `bytes` (text.replaceJoined(span.position, span.position + span.removed, bytes));
    // `removed` holds the bytes the span holds now. The pieces point into the step and the
    // history, so a step is neither copied nor moved.
    class Step {
    public:
        Step() = default;
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

        Span span;
        std::string removed;
        std::vector<std::string_view> bytes;

    private:
        friend class EditHistory;
        bool forward = false;
        std::vector<std::string> added; // an undo's edits' added bytes, the last edit's first
    };
    // Prepares in `step` the undo of the last group, or the redo of the last undone one, on
    // `text`, which must be the text the history was recorded on (canUndo(), canRedo()).
    // Costs the bytes of the group's changes.
    void prepareUndo(const TextBuffer& text, Step& step) const;
    void prepareRedo(const TextBuffer& text, Step& step) const;
    // Records the step once `text` has been changed as it says; returns where cursor and
    // selection go (a redo's may lie one byte past the end of the text, which the caller
    // clamps).
    Caret commit(Step& step, const TextBuffer& text) noexcept;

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

class EditHistory::Record {
private:
    friend class EditHistory;
    // Where the change goes: into the group's last edit (typing on, a run of Backspace or
    // Delete), as a new edit of the last group, or as a new group.
    enum class Into { LastEdit, NewEdit, NewGroup };
    Into into = Into::NewGroup;
    Kind kind = Kind::Typing;
    std::size_t position = 0;
    std::string removed; // into a Backspace run: the run's removed bytes, this change's first
    std::size_t removedSize = 0; // this change's
    std::size_t added = 0;
    bool endsGroup = false;
    Group group; // the new group
};
