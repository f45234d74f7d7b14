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

namespace {

// The kind a group takes on from a change: a selection replaced by bytes groups on as typing.
EditHistory::Kind GroupsAs(EditHistory::Kind kind, std::size_t added)
{
    return kind == EditHistory::Kind::Selection && added > 0 ? EditHistory::Kind::Typing : kind;
}

} // namespace

EditHistory::Record EditHistory::prepare(Kind kind, std::size_t position, std::string removed,
                                         std::size_t added, Caret before, bool endsGroup)
{
    Record record;
    record.kind = kind;
    record.position = position;
    record.removedSize = removed.size();
    record.added = added;
    record.endsGroup = endsGroup;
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
        if (lastSameKind && kind == Kind::Typing && last.removed.empty() &&
            last.position + last.addedSize == position) {
            record.into = Record::Into::LastEdit;
        } else if (lastSameKind && kind == Kind::Backspace && last.addedSize == 0 &&
                   position + removed.size() == last.position) {
            removed += last.removed;
            record.into = Record::Into::LastEdit;
        } else if (lastSameKind && kind == Kind::Delete && last.addedSize == 0 &&
                   position == last.position) {
            // Room for the run to grow, kept amortised: the bytes stay as they are.
            const std::size_t needed = last.removed.size() + removed.size();
            if (last.removed.capacity() < needed) {
                last.removed.reserve(std::max(needed, 2 * last.removed.capacity()));
            }
            record.into = Record::Into::LastEdit;
        } else {
            group.edits.reserve(group.edits.size() + 1);
            record.into = Record::Into::NewEdit;
        }
        record.removed = std::move(removed);
        return record;
    }
    if (groups_.size() == groups_.capacity()) {
        groups_.reserve(groups_.size() * 2 + 4);
    }
    Group& group = record.group;
    group.before = before;
    group.last = GroupsAs(kind, added);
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
    record.into = Record::Into::NewGroup;
    return record;
}

std::string_view EditHistory::commit(Record&& record) noexcept
{
    // What is committed was made room for: no push_back below allocates, and the redo tail
    // erased only destroys.
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(done_), groups_.end());
    separated_ = record.endsGroup;
    if (record.into == Record::Into::NewGroup) {
        groups_.push_back(std::move(record.group));
        done_ = groups_.size();
        return groups_.back().edits.back().removed;
    }
    Group& group = groups_[done_ - 1];
    group.last = GroupsAs(record.kind, record.added);
    if (record.into == Record::Into::NewEdit) {
        group.edits.push_back(Edit{record.position, std::move(record.removed), record.added, {}});
        return group.edits.back().removed;
    }
    Edit& last = group.edits.back();
    switch (record.kind) {
    case Kind::Backspace:
        last.removed = std::move(record.removed);
        last.position = record.position;
        return std::string_view(last.removed).substr(0, record.removedSize);
    case Kind::Delete: {
        const std::size_t size = last.removed.size();
        last.removed += record.removed;
        return std::string_view(last.removed).substr(size);
    }
    default:
        last.addedSize += record.added;
        return {};
    }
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

// The bytes of a span while a group is stepped through, as pieces of strings that outlive
// the step. Replaces the bytes [at, at + length) of their concatenation by `bytes`; costs the
// pieces.
void Splice(std::vector<std::string_view>& pieces, std::size_t at, std::size_t length,
            std::string_view bytes)
{
    std::vector<std::string_view> spliced;
    spliced.reserve(pieces.size() + 2);
    std::size_t offset = 0; // of the piece in the concatenation
    bool placed = false;
    const auto place = [&] {
        if (!placed && !bytes.empty()) {
            spliced.push_back(bytes);
        }
        placed = true;
    };
    for (const std::string_view piece : pieces) {
        const std::size_t end = offset + piece.size();
        if (offset < at && !piece.empty()) {
            spliced.push_back(piece.substr(0, std::min(piece.size(), at - offset)));
        }
        if (end >= at) {
            place();
        }
        if (end > at + length) {
            spliced.push_back(piece.substr(std::max(offset, at + length) - offset));
        }
        offset = end;
    }
    place();
    pieces = std::move(spliced);
}

// The bytes [at, at + length) of the pieces' concatenation.
std::string Read(const std::vector<std::string_view>& pieces, std::size_t at, std::size_t length)
{
    std::string out;
    out.reserve(length);
    std::size_t offset = 0;
    for (const std::string_view piece : pieces) {
        const std::size_t end = offset + piece.size();
        if (end > at && offset < at + length) {
            const std::size_t from = std::max(offset, at) - offset;
            out.append(piece.substr(from, std::min(end, at + length) - offset - from));
        }
        offset = end;
    }
    return out;
}

} // namespace

void EditHistory::prepareUndo(const TextBuffer& text, Step& step) const
{
    const Group& group = groups_[done_ - 1];
    bool any = false;
    std::size_t lo = 0;
    std::size_t hi = 0;
    std::ptrdiff_t growth = 0;
    for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit) {
        Cover(any, lo, hi, growth, edit->position, edit->addedSize, edit->removed.size());
    }
    step.forward = false;
    step.span = SpanOf(lo, hi, growth);
    step.removed = text.read(step.span.position, step.span.position + step.span.removed);
    step.bytes.assign(1, step.removed);
    step.added.clear();
    step.added.reserve(group.edits.size());
    // Every edit of the group lies inside the span, so each is found there at its own place
    // less the span's start, in the span as the edits after it have left it.
    for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit) {
        const std::size_t at = edit->position - step.span.position;
        step.added.push_back(Read(step.bytes, at, edit->addedSize));
        Splice(step.bytes, at, edit->addedSize, edit->removed);
    }
}

void EditHistory::prepareRedo(const TextBuffer& text, Step& step) const
{
    const Group& group = groups_[done_];
    bool any = false;
    std::size_t lo = 0;
    std::size_t hi = 0;
    std::ptrdiff_t growth = 0;
    for (const Edit& edit : group.edits) {
        Cover(any, lo, hi, growth, edit.position, edit.removed.size(), edit.addedSize);
    }
    step.forward = true;
    step.span = SpanOf(lo, hi, growth);
    step.removed = text.read(step.span.position, step.span.position + step.span.removed);
    step.bytes.assign(1, step.removed);
    step.added.clear();
    for (const Edit& edit : group.edits) {
        Splice(step.bytes, edit.position - step.span.position, edit.removed.size(), edit.added);
    }
}

EditHistory::Caret EditHistory::commit(Step& step, const TextBuffer& text) noexcept
{
    if (!step.forward) {
        Group& group = groups_[done_ - 1];
        auto added = step.added.begin();
        for (auto edit = group.edits.rbegin(); edit != group.edits.rend(); ++edit, ++added) {
            edit->added = std::move(*added);
        }
        --done_;
        return group.before;
    }
    Group& group = groups_[done_];
    for (Edit& edit : group.edits) {
        std::string().swap(edit.added);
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
