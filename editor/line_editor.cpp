// The line editor's model and its changes: it owns EditorModel (text, history, cursor,
// anchor, marks; editor/line_editor_state.h). Every edit a person makes goes through
// State::replace(), which records it for undo; undo and redo go through the history; and every
// change of text, cursor or selection ends in State::finishChange(), the one place that
// decides what follows, in Qt's order: textChanged with the removed bytes (and the marks
// cleared), the view marked for placing, the repaint, then the cursor and selection signals.
// An edit that cannot get memory asks the process's memory relief to give some back and tries
// once more (Attempt); when that fails too it leaves text, cursor, selection and history as
// they were and emits outOfMemory(). The view (editor/line_editor_view.cpp) and the input
// (editor/line_editor_input.cpp) are apart.

#include "editor/line_editor.h"

#include "editor/line_editor_accessible.h"
#include "editor/line_editor_state.h"
#include "editor/utf8.h"

#include <functional>
#include <new>
#include <utility>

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

// Puts the selected text of `editor` on the clipboard; false when there was no memory for it.
bool CopySelection(const LineEditor& editor)
{
    return Attempt([&] {
        const std::string text = editor.selectedText();
        QGuiApplication::clipboard()->setText(FromUtf8(text));
    });
}

} // namespace

void LineEditor::setMemoryRelief(std::function<void()> relief)
{
    MemoryRelief() = std::move(relief);
}

LineEditor::LineEditor(QWidget* parent) : QWidget(parent), d_(std::make_unique<State>(*this))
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
    d_->keepOfferedSelection();
}

const TextBuffer& LineEditor::buffer() const
{
    return d_->model.text;
}

std::string LineEditor::text() const
{
    return d_->model.text.text();
}

void LineEditor::setText(std::string_view utf8)
{
    d_->keepOfferedSelection();
    const std::size_t oldCursor = d_->model.cursor;
    const bool hadSelection = d_->model.hasSelection();
    TextBuffer replaced; // the text before, kept until its removal is told
    const bool assigned = Attempt([&] {
        TextBuffer next;
        if (IsValidUtf8(utf8)) {
            next.assign(utf8);
        } else {
            const QByteArray clean = FromUtf8(utf8).toUtf8();
            next.assign(std::string_view(clean.constData(), std::size_t(clean.size())));
        }
        replaced = std::exchange(d_->model.text, std::move(next));
    });
    if (!assigned) {
        emit outOfMemory();
        return;
    }
    d_->model.history.clear();
    d_->model.cursor = d_->model.anchor = d_->model.text.size();
    const State::TextChange change{0, replaced.contiguous(), d_->model.text.size()};
    d_->finishChange(oldCursor, hadSelection, &change);
}

std::size_t LineEditor::cursorPosition() const
{
    return d_->model.cursor;
}

void LineEditor::setCursorPosition(std::size_t position)
{
    const std::size_t oldCursor = d_->model.cursor;
    const bool hadSelection = d_->model.hasSelection();
    d_->model.cursor = d_->model.anchor = d_->model.snapBack(position);
    if (d_->model.cursor != oldCursor) {
        d_->model.history.separate(); // as a move by a key: typing after it is a change of its own
    }
    d_->finishChange(oldCursor, hadSelection);
}

bool LineEditor::hasSelectedText() const
{
    return d_->model.hasSelection();
}

std::size_t LineEditor::selectionStart() const
{
    return d_->model.selStart();
}

std::size_t LineEditor::selectionEnd() const
{
    return d_->model.selEnd();
}

std::string LineEditor::selectedText() const
{
    return d_->model.text.read(d_->model.selStart(), d_->model.selEnd());
}

void LineEditor::setSelection(std::size_t anchor, std::size_t cursor)
{
    const std::size_t oldCursor = d_->model.cursor;
    const bool hadSelection = d_->model.hasSelection();
    d_->model.anchor = d_->model.snapBack(anchor);
    d_->model.cursor = d_->model.snapBack(cursor);
    d_->finishChange(oldCursor, hadSelection);
}

void LineEditor::setMarks(std::vector<TextMark> marks)
{
    for (TextMark& mark : marks) {
        const std::size_t begin = d_->model.snapBack(std::min(mark.begin, mark.end));
        mark.end = std::max(begin, d_->model.snapForward(std::max(mark.begin, mark.end)));
        mark.begin = begin;
    }
    d_->model.marks = std::move(marks);
    d_->marksChanged();
}

const std::vector<TextMark>& LineEditor::marks() const
{
    return d_->model.marks;
}

void LineEditor::State::marksChanged()
{
    q.update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(&q, QAccessible::TextAttributeChanged);
        QAccessible::updateAccessibility(&event);
    }
}

bool LineEditor::isUndoAvailable() const
{
    return d_->model.history.canUndo();
}

bool LineEditor::isRedoAvailable() const
{
    return d_->model.history.canRedo();
}

void LineEditor::State::finishChange(std::size_t oldCursor, bool hadSelection,
                                     const TextChange* text, PreeditChange* preedit)
{
    if (preedit != nullptr) {
        model.preedit = std::move(preedit->text);
        model.preeditCursor = preedit->cursor;
        model.preeditCursorVisible = preedit->cursorVisible;
        model.preeditFormats = std::move(preedit->formats);
        view.follow(model); // the preedit takes room in the view
        q.update();
        q.updateMicroFocus();
        return;
    }
    // Qt's order: the text's change first, with what it removed, then cursor and selection.
    if (text != nullptr) {
        ++model.textVersion;
        if (!model.marks.empty()) {
            model.marks.clear();
            marksChanged();
        }
        emit q.textChanged(text->position, text->removed, text->added);
    }
    // The view follows at the next paint, as QLineEdit's does: a double click that moves the
    // cursor twice scrolls once, from where the view was.
    view.follow(model);
    input.cursorOn = true;
    if (input.blinkTimer.isActive()) {
        input.blinkTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, &q);
    }
    q.update();
    q.updateMicroFocus();
    if (model.cursor != oldCursor) {
        emit q.cursorPositionChanged(oldCursor, model.cursor);
    }
    if (hadSelection != model.hasSelection() || model.hasSelection()) {
        emit q.selectionChanged();
    }
}

void LineEditor::State::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !model.hasSelection()) {
        return; // as QLineEdit, which copies only a selection
    }
    if (!input.offered.isNull() && input.offered->live()) {
        input.offered->offer(model.selStart(), model.selEnd()); // still ours: the clipboard has it
        return;
    }
    auto* offered = new SelectionMimeData(&q, model.selStart(), model.selEnd());
    clipboard->setMimeData(offered, QClipboard::Selection);
    input.offered = offered;
}

void LineEditor::State::keepOfferedSelection()
{
    if (input.offered.isNull() || !input.offered->live()) {
        return;
    }
    try {
        input.offered->keep(model.text.read(input.offered->from(), input.offered->to()));
    } catch (const std::bad_alloc&) {
        input.offered->keep({});
    }
}

void LineEditor::State::dropPreedit()
{
    if (model.preedit.isEmpty()) {
        return;
    }
    PreeditChange none;
    finishChange(model.cursor, model.hasSelection(), nullptr, &none);
}

void LineEditor::State::moveCursor(std::size_t position, bool mark)
{
    if (!model.preedit.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        dropPreedit();
    }
    const std::size_t oldCursor = model.cursor;
    const bool hadSelection = model.hasSelection();
    if (position != model.cursor) {
        model.history.separate();
    }
    if (!mark) {
        model.anchor = position;
    }
    model.cursor = position;
    finishChange(oldCursor, hadSelection);
}

void LineEditor::State::selectForEdit(std::size_t anchor, std::size_t cursor)
{
    model.anchor = model.snapBack(anchor);
    model.cursor = model.snapBack(cursor);
}

bool LineEditor::State::replace(std::size_t from, std::size_t to, std::string_view bytes,
                                EditHistory::Kind kind, bool endsGroup)
{
    State& s = *this;
    keepOfferedSelection();
    const std::size_t oldCursor = s.model.cursor;
    const bool hadSelection = s.model.hasSelection();
    bool textBroken = false; // the text changed and could not be put back
    std::string removed;
    std::string_view removedView; // where the history keeps `removed`
    const bool done = Attempt([&] {
        if (textBroken) {
            throw std::bad_alloc();
        }
        removed = s.model.text.read(from, to);
        const EditHistory::Caret before{s.model.anchor, s.model.cursor};
        s.model.text.replace(from, to, bytes);
        try {
            removedView = s.model.history.record(kind, from, std::move(removed), bytes.size(),
                                                 before, endsGroup);
        } catch (const std::bad_alloc&) {
            // The history keeps `removed` when it fails; put the text back as it was.
            try {
                s.model.text.replace(from, from + bytes.size(), removed);
            } catch (const std::bad_alloc&) {
                s.model.history.clear();
                textBroken = true;
            }
            throw;
        }
    });
    if (!done) {
        if (textBroken) {
            // Rare: the edit stands, without its history.
            s.model.cursor = s.model.anchor = from + bytes.size();
            const State::TextChange change{from, removed, bytes.size()};
            finishChange(oldCursor, hadSelection, &change);
        }
        emit q.outOfMemory();
        return false;
    }
    s.model.cursor = s.model.anchor = from + bytes.size();
    const State::TextChange change{from, removedView, bytes.size()};
    finishChange(oldCursor, hadSelection, &change);
    return true;
}

void LineEditor::insert(const QString& text)
{
    QByteArray bytes;
    if (!Attempt([&] { bytes = text.toUtf8(); })) {
        emit outOfMemory();
        return;
    }
    d_->insertBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), false);
}

void LineEditor::insertUtf8(std::string_view utf8)
{
    if (IsValidUtf8(utf8)) {
        d_->insertBytes(utf8, false);
    } else {
        insert(FromUtf8(utf8));
    }
}

void LineEditor::State::insertBytes(std::string_view bytes, bool endsGroup)
{
    State& s = *this;
    if (s.model.hasSelection()) {
        s.model.history.separate();
        replace(s.model.selStart(), s.model.selEnd(), bytes, EditHistory::Kind::Selection,
                endsGroup);
    } else if (!bytes.empty()) {
        replace(s.model.cursor, s.model.cursor, bytes, EditHistory::Kind::Typing, endsGroup);
    }
}

void LineEditor::State::removeSelection(bool endsGroup)
{
    State& s = *this;
    s.model.history.separate();
    const std::size_t from = s.model.selStart();
    const std::size_t to = s.model.selEnd();
    replace(from, to, {}, EditHistory::Kind::Selection, endsGroup);
}

void LineEditor::backspace()
{
    State& s = *d_;
    if (s.model.hasSelection()) {
        d_->removeSelection(false);
    } else if (s.model.cursor > 0) {
        // QLineEdit takes back one code point, so a combining mark goes on its own.
        d_->replace(PreviousCodePoint(s.model.text, s.model.cursor), s.model.cursor, {},
                    EditHistory::Kind::Backspace, false);
    }
}

void LineEditor::del()
{
    State& s = *d_;
    if (s.model.hasSelection()) {
        d_->removeSelection(false);
    } else if (s.model.cursor < s.model.text.size()) {
        std::size_t end = 0; // finding the character's end reads a slice of the text
        if (!Attempt([&] { end = NextGrapheme(s.model.text, s.model.cursor); })) {
            emit outOfMemory();
            return;
        }
        d_->replace(s.model.cursor, end, {}, EditHistory::Kind::Delete, false);
    }
}

void LineEditor::selectAll()
{
    const std::size_t oldCursor = d_->model.cursor;
    const bool hadSelection = d_->model.hasSelection();
    if (!d_->model.text.empty()) {
        d_->model.history.separate();
    }
    d_->model.anchor = 0;
    d_->model.cursor = d_->model.text.size();
    d_->finishChange(oldCursor, hadSelection);
}

void LineEditor::deselect()
{
    const bool hadSelection = d_->model.hasSelection();
    d_->model.anchor = d_->model.cursor;
    d_->finishChange(d_->model.cursor, hadSelection);
}

void LineEditor::cut()
{
    if (!d_->model.hasSelection()) {
        return;
    }
    // A cut that could not copy takes nothing away: the text would be left in the history only.
    if (!CopySelection(*this)) {
        emit outOfMemory();
        return;
    }
    del();
}

void LineEditor::copy() const
{
    if (d_->model.hasSelection() && !CopySelection(*this)) {
        emit const_cast<LineEditor*>(this)->outOfMemory();
    }
}

void LineEditor::paste()
{
    d_->pasteFrom(QClipboard::Clipboard);
}

void LineEditor::State::pasteFrom(QClipboard::Mode mode)
{
    QByteArray bytes;
    const bool read = Attempt([&] {
        bytes = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(mode)).toUtf8();
    });
    if (!read) {
        emit q.outOfMemory();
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
    if (!pasted.empty() || model.hasSelection()) {
        model.history.separate();
        insertBytes(pasted, true);
        model.history.separate();
    }
}

void LineEditor::undo()
{
    if (d_->model.history.canUndo()) {
        d_->stepHistory(false);
        d_->offerSelection(); // the restored selection, from the keys and the context menu alike
    }
}

void LineEditor::redo()
{
    if (d_->model.history.canRedo()) {
        d_->stepHistory(true);
        d_->offerSelection();
    }
}

void LineEditor::State::stepHistory(bool forward)
{
    State& s = *this;
    keepOfferedSelection();
    const std::size_t oldCursor = s.model.cursor;
    const bool hadSelection = s.model.hasSelection();
    const std::size_t oldSize = s.model.text.size();
    EditHistory::Span span;
    std::string removed;
    EditHistory::Caret caret;
    const bool stepped = Attempt([&] {
        // A try whose group could not be put back dropped the history: nothing to try again.
        if (!(forward ? s.model.history.canRedo() : s.model.history.canUndo())) {
            throw std::bad_alloc();
        }
        caret = forward ? s.model.history.redo(s.model.text, span, removed)
                        : s.model.history.undo(s.model.text, span, removed);
    });
    if (stepped) {
        s.model.anchor = std::min(caret.anchor, s.model.text.size());
        s.model.cursor = std::min(caret.cursor, s.model.text.size());
    } else if (s.model.history.canUndo() || s.model.history.canRedo()) {
        emit q.outOfMemory(); // text and history as they were
        return;
    } else {
        // Part of the group is applied and could not be taken back; it lies inside the span.
        s.model.cursor = s.model.anchor = std::min(s.model.cursor, s.model.text.size());
        span.added = span.removed + s.model.text.size() - oldSize;
    }
    const State::TextChange change{span.position, removed, span.added};
    finishChange(oldCursor, hadSelection, &change);
    if (!stepped) {
        emit q.outOfMemory();
    }
}

void LineEditor::clear()
{
    // As QLineEdit::clear: undoable, and a change of its own, whose undo selects the text again
    // with the cursor where it stood. A cursor inside the text goes to its end there, since a
    // selection here runs from its anchor to the cursor.
    EditorModel& m = d_->model;
    if (m.text.empty()) {
        return;
    }
    const std::size_t oldCursor = m.cursor;
    const bool hadSelection = m.hasSelection();
    m.history.separate();
    m.anchor = m.cursor == 0 ? m.text.size() : 0;
    m.cursor = m.cursor == 0 ? 0 : m.text.size();
    d_->finishChange(oldCursor, hadSelection);
    del();
    m.history.separate();
}
