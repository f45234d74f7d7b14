// Layout: groups_[0, done_) are applied to the text, groups_[done_, size) are undone and can
// be redone. Each group lists its edits in the order they were made; within a group, runs of
// the same kind at adjacent places are merged into one edit (a typed word is one edit, not one
// per character).
//
// Invariant: an applied edit's `added` is empty and its added bytes are in the text at
// [position, position + addedSize); an undone edit holds them in `added` and the text holds
// `removed` there instead. A new change joins the last group only while nothing separated
// them, nothing is undone, and either the group ended in a removed selection or the change is
// of the group's last kind.

#include "forms/edit_history.h"

#include <utility>

void EditHistory::clear() noexcept
{
    groups_.clear();
    done_ = 0;
    separated_ = false;
}

void EditHistory::record(Kind kind, std::size_t position, std::string&& removed, std::size_t added,
                         Caret before, bool endsGroup)
{
    const Kind groupsAs = kind == Kind::Selection && added > 0 ? Kind::Typing : kind;
    const bool join = !separated_ && done_ == groups_.size() && !groups_.empty() &&
                      kind != Kind::Selection && !groups_.back().closed &&
                      (groups_.back().last == Kind::Selection || groups_.back().last == kind);
    if (join) {
        Group& group = groups_.back();
        Edit& last = group.edits.back();
        const bool lastSameKind = group.last == kind;
        if (lastSameKind && kind == Kind::Typing && last.removed.empty() &&
            last.position + last.addedSize == position) {
            last.addedSize += added;
        } else if (lastSameKind && kind == Kind::Backspace && last.addedSize == 0 &&
                   position + removed.size() == last.position) {
            removed += last.removed; // may throw; nothing changed yet
            last.removed = std::move(removed);
            last.position = position;
        } else if (lastSameKind && kind == Kind::Delete && last.addedSize == 0 &&
                   position == last.position) {
            last.removed += removed;
        } else {
            group.edits.reserve(group.edits.size() + 1); // the only step that can fail
            group.edits.push_back(Edit{position, std::move(removed), added, {}});
        }
        group.last = groupsAs;
        group.closed = endsGroup;
        separated_ = false;
        return;
    }
    // Everything that can fail comes before `removed` is taken and the redo tail dropped.
    if (groups_.size() == groups_.capacity()) {
        groups_.reserve(groups_.size() * 2 + 4);
    }
    Group group;
    group.before = before;
    group.last = groupsAs;
    group.closed = endsGroup;
    group.edits.reserve(1);
    group.edits.push_back(Edit{position, std::move(removed), added, {}});
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(done_), groups_.end());
    groups_.push_back(std::move(group));
    done_ = groups_.size();
    separated_ = false;
}

EditHistory::Caret EditHistory::undo(TextBuffer& text)
{
    Group& group = groups_[done_ - 1];
    for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit) {
        std::string added = text.read(edit->position, edit->position + edit->addedSize);
        text.insert(edit->position + edit->addedSize, edit->removed);
        text.erase(edit->position, edit->position + edit->addedSize);
        edit->added = std::move(added);
    }
    --done_;
    separated_ = true;
    return group.before;
}

EditHistory::Caret EditHistory::redo(TextBuffer& text)
{
    Group& group = groups_[done_];
    for (Edit& edit : group.edits) {
        text.insert(edit.position + edit.removed.size(), edit.added);
        text.erase(edit.position, edit.position + edit.removed.size());
        edit.added = std::string();
    }
    ++done_;
    separated_ = true;
    if (done_ < groups_.size()) {
        return groups_[done_].before;
    }
    const Edit& last = group.edits.back();
    const std::size_t end = last.position + last.addedSize;
    return Caret{end, end};
}
