// Layout: groups_[0, done_) are applied to the text, groups_[done_, size) are undone and can
// be redone. Each group lists its edits in the order they were made; within a group, runs of
// the same kind at adjacent places are merged into one edit (a typed word is one edit, not one
// per character).
//
// Invariant: an applied edit's `added` is empty and its added bytes are in the text at
// [position, position + addedSize); an undone edit holds them in `added` and the text holds
// `removed` there instead. A new change joins the last group only while nothing separated
// them (no cursor move, and no separation left standing by an undo or redo), and either the
// group ended in a removed selection or the change is of the group's last kind.

#include "editor/edit_history.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

void EditHistory::clear() noexcept
{
    groups_.clear();
    done_ = 0;
    separated_ = false;
}

std::string_view EditHistory::record(Kind kind, std::size_t position, std::string&& removed,
                                     std::size_t added, Caret before, bool endsGroup)
{
    const Kind groupsAs = kind == Kind::Selection && added > 0 ? Kind::Typing : kind;
    // A separation that an undo or a redo left standing between the applied groups and the
    // next one (undo and redo themselves separate nothing, as in QLineEdit).
    const bool standing = done_ < groups_.size() && groups_[done_].separatedBefore;
    const bool join =
        done_ > 0 && !separated_ && !standing && kind != Kind::Selection &&
        (groups_[done_ - 1].last == Kind::Selection || groups_[done_ - 1].last == kind);
    if (join) {
        Group& group = groups_[done_ - 1];
        Edit& last = group.edits.back();
        const bool lastSameKind = group.last == kind;
        std::string_view kept;
        if (lastSameKind && kind == Kind::Typing && last.removed.empty() &&
            last.position + last.addedSize == position) {
            last.addedSize += added;
        } else if (lastSameKind && kind == Kind::Backspace && last.addedSize == 0 &&
                   position + removed.size() == last.position) {
            const std::size_t size = removed.size();
            removed += last.removed; // may throw; nothing changed yet
            last.removed = std::move(removed);
            last.position = position;
            kept = std::string_view(last.removed).substr(0, size);
        } else if (lastSameKind && kind == Kind::Delete && last.addedSize == 0 &&
                   position == last.position) {
            const std::size_t size = last.removed.size();
            last.removed += removed;
            kept = std::string_view(last.removed).substr(size);
        } else {
            group.edits.reserve(group.edits.size() + 1); // the only step that can fail
            group.edits.push_back(Edit{position, std::move(removed), added, {}});
            kept = group.edits.back().removed;
        }
        group.last = groupsAs;
        groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(done_), groups_.end());
        separated_ = endsGroup;
        return kept;
    }
    // Everything that can fail comes before `removed` is taken and the redo tail dropped.
    if (groups_.size() == groups_.capacity()) {
        groups_.reserve(groups_.size() * 2 + 4);
    }
    Group group;
    group.before = before;
    group.last = groupsAs;
    group.separatedBefore = separated_ || standing;
    // QLineEdit notes the place of a separation after its first step has moved the cursor; a
    // separation left standing by an undo stays as it was noted.
    if (standing) {
        group.redone = groups_[done_].redone;
        group.redoneStepsOver = groups_[done_].redoneStepsOver;
    } else if (kind == Kind::Typing) {
        group.redone = Caret{position, position};
        group.redoneStepsOver = true;
    } else if (kind == Kind::Backspace) {
        group.redone = Caret{position, position};
    } else {
        group.redone = before;
    }
    group.edits.reserve(1);
    group.edits.push_back(Edit{position, std::move(removed), added, {}});
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(done_), groups_.end());
    groups_.push_back(std::move(group));
    done_ = groups_.size();
    separated_ = endsGroup;
    return groups_.back().edits.back().removed;
}

namespace {

// Grows the range [lo, hi) of the current text that differs from the text before a series of
// replacements by one more: `removed` bytes at `position` replaced by `added`. `growth` is the
// series' total change of size.
void Cover(bool& any, std::size_t& lo, std::size_t& hi, std::ptrdiff_t& growth,
           std::size_t position, std::size_t removed, std::size_t added)
{
    const auto delta = static_cast<std::ptrdiff_t>(added) - static_cast<std::ptrdiff_t>(removed);
    if (!any) {
        lo = position;
        hi = position + added;
        any = true;
    } else {
        // What lay at or after the replaced bytes moves by delta.
        const std::size_t shifted =
            hi >= position + removed
                ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(hi) + delta)
                : position + added;
        lo = std::min(lo, position);
        hi = std::max(shifted, position + added);
    }
    growth += delta;
}

EditHistory::Span SpanOf(std::size_t lo, std::size_t hi, std::ptrdiff_t growth)
{
    const std::size_t added = hi - lo;
    return {lo, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(added) - growth), added};
}

// One edit taken back: its added bytes kept, its removed ones put back. Either done or, when
// memory cannot be had, not begun.
template <class Edit>
void TakeBack(TextBuffer& text, Edit& edit)
{
    std::string added = text.read(edit.position, edit.position + edit.addedSize);
    text.replace(edit.position, edit.position + edit.addedSize, edit.removed);
    edit.added = std::move(added);
}

// One edit made again, as strong as TakeBack.
template <class Edit>
void DoAgain(TextBuffer& text, Edit& edit)
{
    text.replace(edit.position, edit.position + edit.removed.size(), edit.added);
    edit.added = std::string();
}

} // namespace

EditHistory::Caret EditHistory::undo(TextBuffer& text, Span& span, std::string& removed)
{
    Group& group = groups_[done_ - 1];
    bool any = false;
    std::size_t lo = 0;
    std::size_t hi = 0;
    std::ptrdiff_t growth = 0;
    for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit) {
        Cover(any, lo, hi, growth, edit->position, edit->addedSize, edit->removed.size());
    }
    span = SpanOf(lo, hi, growth);
    removed = text.read(span.position, span.position + span.removed);
    auto edit = group.edits.rbegin();
    try {
        for (; edit != group.edits.rend(); ++edit) {
            TakeBack(text, *edit);
        }
    } catch (const std::bad_alloc&) {
        // Make again what this undo took back, so that text and history are as they were.
        try {
            while (edit != group.edits.rbegin()) {
                --edit;
                DoAgain(text, *edit);
            }
        } catch (const std::bad_alloc&) {
            clear();
        }
        throw;
    }
    --done_;
    return group.before;
}

EditHistory::Caret EditHistory::redo(TextBuffer& text, Span& span, std::string& removed)
{
    Group& group = groups_[done_];
    bool any = false;
    std::size_t lo = 0;
    std::size_t hi = 0;
    std::ptrdiff_t growth = 0;
    for (const Edit& edit : group.edits) {
        Cover(any, lo, hi, growth, edit.position, edit.removed.size(), edit.addedSize);
    }
    span = SpanOf(lo, hi, growth);
    removed = text.read(span.position, span.position + span.removed);
    auto edit = group.edits.begin();
    try {
        for (; edit != group.edits.end(); ++edit) {
            DoAgain(text, *edit);
        }
    } catch (const std::bad_alloc&) {
        try {
            while (edit != group.edits.begin()) {
                --edit;
                TakeBack(text, *edit);
            }
        } catch (const std::bad_alloc&) {
            clear();
        }
        throw;
    }
    ++done_;
    if (done_ < groups_.size() && groups_[done_].separatedBefore) {
        const Group& next = groups_[done_];
        if (!next.redoneStepsOver) {
            return next.redone;
        }
        // One character on, never into the middle of one; the caller keeps it in the text.
        const std::size_t at = next.redone.cursor;
        const std::size_t stepped = at < text.size() ? text.snapForward(at + 1) : at + 1;
        return Caret{stepped, stepped};
    }
    const Edit& last = group.edits.back();
    const std::size_t end = last.position + last.addedSize;
    return Caret{end, end};
}

bool EditHistory::fits(const TextBuffer& text) const noexcept
{
    const auto within = [](Caret caret, std::size_t size) {
        return caret.anchor <= size && caret.cursor <= size;
    };
    // Back from the text through the applied groups, each undone in thought.
    std::size_t size = text.size();
    for (std::size_t g = done_; g-- > 0;) {
        const Group& group = groups_[g];
        for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit) {
            if (!edit->added.empty() || edit->addedSize > size ||
                edit->position > size - edit->addedSize) {
                return false;
            }
            size = size - edit->addedSize + edit->removed.size();
        }
        if (!within(group.before, size)) {
            return false;
        }
    }
    // On from the text through the undone groups, each redone in thought.
    size = text.size();
    for (std::size_t g = done_; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        if (!within(group.before, size)) {
            return false;
        }
        for (const Edit& edit : group.edits) {
            if (edit.added.size() != edit.addedSize || edit.removed.size() > size ||
                edit.position > size - edit.removed.size()) {
                return false;
            }
            size = size - edit.removed.size() + edit.addedSize;
        }
    }
    return true;
}
