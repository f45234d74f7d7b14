// The line editor's text and its changes (layout and invariant in editor/line_editor_state.h).
// Every edit a person makes goes through replace(), which records it for undo; undo and redo
// go through the history; and every change of text, cursor or selection ends in changed(),
// which marks the view for scrolling and sends the signals. An edit that cannot get memory
// asks the process's memory relief to give some back and tries once more (Attempt); when that
// fails too it leaves text, cursor, selection and history as they were and emits
// outOfMemory(). The view itself (editor/line_editor_view.cpp) and the input
// (editor/line_editor_input.cpp) are apart.

#include "editor/line_editor.h"

#include "editor/line_editor_accessible.h"
#include "editor/line_editor_state.h"
#include "editor/utf8.h"

#include <functional>
#include <new>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QStyleHints>

using namespace line_editor_detail;

namespace {

std::function<void()>& MemoryRelief()
{
    static std::function<void()> relief;
    return relief;
}

// Runs `edit`, which either completes or throws std::bad_alloc having changed nothing. When it
// cannot get memory, the memory relief is asked once and `edit` runs once more. Returns
// whether it completed.
template <class Edit>
bool Attempt(Edit&& edit)
{
    try {
        edit();
        return true;
    } catch (const std::bad_alloc&) {
    }
    const std::function<void()>& relief = MemoryRelief();
    if (!relief) {
        return false;
    }
    try {
        relief();
        edit();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

void LineEditor::setMemoryRelief(std::function<void()> relief)
{
    MemoryRelief() = std::move(relief);
}

LineEditor::LineEditor(QWidget* parent) : QWidget(parent), d_(std::make_unique<State>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_MacShowFocusRect);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    EnableLineEditorAccessibility(*this);
}

LineEditor::~LineEditor()
{
    keepOfferedSelection();
}

const TextBuffer& LineEditor::buffer() const
{
    return d_->text;
}

std::string LineEditor::text() const
{
    return d_->text.text();
}

void LineEditor::setText(std::string_view utf8)
{
    keepOfferedSelection();
    const std::size_t oldSize = d_->text.size();
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    const bool assigned = Attempt([&] {
        if (IsValidUtf8(utf8)) {
            d_->text.assign(utf8);
        } else {
            const QByteArray clean = FromUtf8(utf8).toUtf8();
            d_->text.assign(std::string_view(clean.constData(), std::size_t(clean.size())));
        }
    });
    if (!assigned) {
        emit outOfMemory();
        return;
    }
    d_->history.clear();
    d_->cursor = d_->anchor = d_->text.size();
    changed(oldCursor, hadSelection);
    textWasChanged(0, oldSize, d_->text.size());
}

std::size_t LineEditor::cursorPosition() const
{
    return d_->cursor;
}

void LineEditor::setCursorPosition(std::size_t position)
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    d_->cursor = d_->anchor = d_->snapBack(position);
    if (d_->cursor != oldCursor) {
        d_->history.separate(); // as a move by a key: typing after it is a change of its own
    }
    changed(oldCursor, hadSelection);
}

bool LineEditor::hasSelectedText() const
{
    return d_->hasSelection();
}

std::size_t LineEditor::selectionStart() const
{
    return d_->selStart();
}

std::size_t LineEditor::selectionEnd() const
{
    return d_->selEnd();
}

std::string LineEditor::selectedText() const
{
    return d_->text.read(d_->selStart(), d_->selEnd());
}

void LineEditor::setSelection(std::size_t anchor, std::size_t cursor)
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    d_->anchor = d_->snapBack(anchor);
    d_->cursor = d_->snapBack(cursor);
    changed(oldCursor, hadSelection, true);
}

void LineEditor::setMarks(std::vector<TextMark> marks)
{
    for (TextMark& mark : marks) {
        const std::size_t begin = d_->snapBack(std::min(mark.begin, mark.end));
        mark.end = std::max(begin, d_->snapForward(std::max(mark.begin, mark.end)));
        mark.begin = begin;
    }
    d_->marks = std::move(marks);
    marksChanged();
}

const std::vector<TextMark>& LineEditor::marks() const
{
    return d_->marks;
}

void LineEditor::marksChanged()
{
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextAttributeChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void LineEditor::textWasChanged(std::size_t position, std::size_t removed, std::size_t added)
{
    if (!d_->marks.empty()) {
        d_->marks.clear();
        marksChanged();
    }
    emit textChanged(position, removed, added);
}

bool LineEditor::isUndoAvailable() const
{
    return d_->history.canUndo();
}

bool LineEditor::isRedoAvailable() const
{
    return d_->history.canRedo();
}

void LineEditor::changed(std::size_t oldCursor, bool hadSelection, bool selectionMoved)
{
    // The view follows at the next paint, as QLineEdit's does: a double click that moves the
    // cursor twice scrolls once, from where the view was.
    d_->viewAnchor = d_->snapBack(std::min(d_->viewAnchor, d_->text.size()));
    d_->scrollDirty = true;
    d_->cursorOn = true;
    if (d_->blinkTimer.isActive()) {
        d_->blinkTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    }
    update();
    updateMicroFocus();
    if (d_->cursor != oldCursor) {
        emit cursorPositionChanged(oldCursor, d_->cursor);
    }
    if (hadSelection || d_->hasSelection() || selectionMoved) {
        if (hadSelection != d_->hasSelection() || d_->hasSelection()) {
            emit selectionChanged();
        }
    }
}

void LineEditor::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !d_->hasSelection()) {
        return; // as QLineEdit, which copies only a selection
    }
    if (!d_->offered.isNull() && d_->offered->live()) {
        d_->offered->offer(d_->selStart(), d_->selEnd()); // still ours: the clipboard has it
        return;
    }
    auto* offered = new SelectionMimeData(this, d_->selStart(), d_->selEnd());
    clipboard->setMimeData(offered, QClipboard::Selection);
    d_->offered = offered;
}

void LineEditor::keepOfferedSelection()
{
    if (d_->offered.isNull() || !d_->offered->live()) {
        return;
    }
    try {
        d_->offered->keep(d_->text.read(d_->offered->from(), d_->offered->to()));
    } catch (const std::bad_alloc&) {
        d_->offered->keep({});
    }
}

void LineEditor::moveCursor(std::size_t position, bool mark)
{
    if (!d_->preedit.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        d_->dropPreedit();
    }
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    if (position != d_->cursor) {
        d_->history.separate();
    }
    if (!mark) {
        d_->anchor = position;
    }
    d_->cursor = position;
    changed(oldCursor, hadSelection, mark);
}

bool LineEditor::replace(std::size_t from, std::size_t to, std::string_view bytes, int kind,
                         bool endsGroup)
{
    State& s = *d_;
    keepOfferedSelection();
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    bool textBroken = false; // the text changed and could not be put back
    const bool done = Attempt([&] {
        if (textBroken) {
            throw std::bad_alloc();
        }
        std::string removed = s.text.read(from, to);
        const EditHistory::Caret before{s.anchor, s.cursor};
        // Insert after the removed bytes first, so that a failed insert changes nothing.
        s.text.insert(to, bytes);
        s.text.erase(from, to);
        try {
            s.history.record(static_cast<EditHistory::Kind>(kind), from, std::move(removed),
                             bytes.size(), before, endsGroup);
        } catch (const std::bad_alloc&) {
            // The history keeps `removed` when it fails; put the text back as it was.
            try {
                s.text.insert(from, removed);
                s.text.erase(from + removed.size(), from + removed.size() + bytes.size());
            } catch (const std::bad_alloc&) {
                s.history.clear();
                textBroken = true;
            }
            throw;
        }
    });
    if (!done) {
        if (textBroken) {
            // Rare: the edit stands, without its history.
            s.cursor = s.anchor = from + bytes.size();
            changed(oldCursor, hadSelection);
            textWasChanged(from, to - from, bytes.size());
        }
        emit outOfMemory();
        return false;
    }
    s.cursor = s.anchor = from + bytes.size();
    changed(oldCursor, hadSelection);
    textWasChanged(from, to - from, bytes.size());
    return true;
}

void LineEditor::insert(const QString& text)
{
    QByteArray bytes;
    if (!Attempt([&] { bytes = text.toUtf8(); })) {
        emit outOfMemory();
        return;
    }
    insertBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), false);
}

void LineEditor::insertUtf8(std::string_view utf8)
{
    if (IsValidUtf8(utf8)) {
        insertBytes(utf8, false);
    } else {
        insert(FromUtf8(utf8));
    }
}

void LineEditor::insertBytes(std::string_view bytes, bool endsGroup)
{
    State& s = *d_;
    if (s.hasSelection()) {
        s.history.separate();
        replace(s.selStart(), s.selEnd(), bytes, int(EditHistory::Kind::Selection), endsGroup);
    } else if (!bytes.empty()) {
        replace(s.cursor, s.cursor, bytes, int(EditHistory::Kind::Typing), endsGroup);
    }
}

void LineEditor::removeSelection(bool endsGroup)
{
    State& s = *d_;
    s.history.separate();
    const std::size_t from = s.selStart();
    const std::size_t to = s.selEnd();
    if (replace(from, to, {}, int(EditHistory::Kind::Selection), endsGroup)) {
        s.cursor = s.anchor = from;
    }
}

void LineEditor::backspace()
{
    State& s = *d_;
    if (s.hasSelection()) {
        removeSelection(false);
    } else if (s.cursor > 0) {
        // QLineEdit takes back one code point, so a combining mark goes on its own.
        replace(s.prevCodePoint(s.cursor), s.cursor, {}, int(EditHistory::Kind::Backspace), false);
    }
}

void LineEditor::del()
{
    State& s = *d_;
    if (s.hasSelection()) {
        removeSelection(false);
    } else if (s.cursor < s.text.size()) {
        const std::size_t cursor = s.cursor;
        if (replace(cursor, s.nextGrapheme(cursor), {}, int(EditHistory::Kind::Delete), false)) {
            s.cursor = s.anchor = cursor;
        }
    }
}

void LineEditor::selectAll()
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    if (!d_->text.empty()) {
        d_->history.separate();
    }
    d_->anchor = 0;
    d_->cursor = d_->text.size();
    changed(oldCursor, hadSelection, true);
}

void LineEditor::deselect()
{
    const bool hadSelection = d_->hasSelection();
    d_->anchor = d_->cursor;
    changed(d_->cursor, hadSelection);
}

void LineEditor::cut()
{
    if (d_->hasSelection()) {
        copy();
        del();
    }
}

void LineEditor::copy() const
{
    if (!d_->hasSelection()) {
        return;
    }
    const bool copied = Attempt([&] {
        const std::string text = selectedText();
        QGuiApplication::clipboard()->setText(FromUtf8(text));
    });
    if (!copied) {
        emit const_cast<LineEditor*>(this)->outOfMemory();
    }
}

void LineEditor::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void LineEditor::pasteFrom(int mode)
{
    QByteArray bytes;
    const bool read = Attempt([&] {
        bytes = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(mode)).toUtf8();
    });
    if (!read) {
        emit outOfMemory();
        return;
    }
    // A line copied from a terminal or a file brings its line break, which would end up in the
    // last number of the tree text: a trailing run of CR and LF is dropped, every other
    // character kept, line breaks inside included.
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) {
        --end;
    }
    const std::string_view pasted(bytes.constData(), static_cast<std::size_t>(end));
    if (!pasted.empty() || d_->hasSelection()) {
        d_->history.separate();
        insertBytes(pasted, true);
        d_->history.separate();
    }
}

void LineEditor::undo()
{
    if (d_->history.canUndo()) {
        stepHistory(false);
        offerSelection(); // the restored selection, from the keys and the context menu alike
    }
}

void LineEditor::redo()
{
    if (d_->history.canRedo()) {
        stepHistory(true);
        offerSelection();
    }
}

void LineEditor::stepHistory(bool forward)
{
    State& s = *d_;
    keepOfferedSelection();
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    const std::size_t oldSize = s.text.size();
    EditHistory::Span span;
    EditHistory::Caret caret;
    const bool stepped = Attempt([&] {
        // A try whose group could not be put back dropped the history: nothing to try again.
        if (!(forward ? s.history.canRedo() : s.history.canUndo())) {
            throw std::bad_alloc();
        }
        caret = forward ? s.history.redo(s.text, span) : s.history.undo(s.text, span);
    });
    if (stepped) {
        s.anchor = std::min(caret.anchor, s.text.size());
        s.cursor = std::min(caret.cursor, s.text.size());
    } else if (s.history.canUndo() || s.history.canRedo()) {
        emit outOfMemory(); // text and history as they were
        return;
    } else {
        // Part of the group is applied and could not be taken back.
        s.cursor = s.anchor = std::min(s.cursor, s.text.size());
        span = {0, oldSize, s.text.size()};
    }
    changed(oldCursor, hadSelection);
    textWasChanged(span.position, span.removed, span.added);
    if (!stepped) {
        emit outOfMemory();
    }
}

void LineEditor::clear()
{
    // As QLineEdit::clear: undoable, and a change of its own, whose undo selects the text again
    // with the cursor where it stood. A cursor inside the text goes to its end there, since a
    // selection here runs from its anchor to the cursor.
    State& s = *d_;
    if (s.text.empty()) {
        return;
    }
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    s.history.separate();
    s.anchor = s.cursor == 0 ? s.text.size() : 0;
    s.cursor = s.cursor == 0 ? 0 : s.text.size();
    changed(oldCursor, hadSelection, true);
    del();
    s.history.separate();
}
