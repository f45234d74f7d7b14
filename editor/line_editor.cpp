// The line editor's model and its changes: it owns EditorModel (text, history, cursor,
// anchor, marks; editor/line_editor_state.h). Every edit a person makes goes through
// State::replace(), which records it for undo; undo and redo go through the history; and every
// change of text, cursor or selection, noted by a State::Change before it begins, ends in
// State::finishChange(), the one place that decides what follows, in Qt's order: textChanged
// with the removed bytes (and the marks cleared), the view marked for placing, the repaint,
// then the cursor and selection signals.
// An edit, an undo and a redo each change the text once, between the history's prepare and
// its commit (editor/edit_history.h), so that one that cannot get memory has changed nothing:
// it asks the process's memory relief to give some back and tries once more (Attempt); when
// that fails too it leaves text, cursor, selection and history as they were and emits
// outOfMemory(). The view (editor/line_editor_view.cpp) and the input
// (editor/line_editor_input.cpp) are apart.

#include "editor/line_editor.h"

#include "editor/line_editor_accessible.h"
#include "editor/line_editor_state.h"
#include "editor/utf8.h"

#include <functional>
#include <new>
#include <string>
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

const std::function<void()>& LineEditor::memoryRelief()
{
    return MemoryRelief();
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
    const State::Change change(*d_);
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
    const State::TextChange text{0, replaced.contiguous(), d_->model.text.size()};
    change.announce(&text);
}

std::size_t LineEditor::cursorPosition() const
{
    return d_->model.cursor;
}

void LineEditor::setCursorPosition(std::size_t position)
{
    // QLineEdit takes in only positions within the text, and ends the composition for those.
    if (position <= d_->model.text.size()) {
        d_->commitPreedit();
    }
    const State::Change change(*d_);
    const std::size_t cursor = d_->model.snapBack(position);
    if (cursor != d_->model.cursor) {
        d_->model.history.separate(); // as a move by a key: typing after it is a change of its own
    }
    d_->model.cursor = d_->model.anchor = cursor;
    change.announce();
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
    d_->commitPreedit();
    const State::Change change(*d_);
    d_->model.anchor = d_->model.snapBack(anchor);
    d_->model.cursor = d_->model.snapBack(cursor);
    change.announce();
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

QString LineEditor::preeditText() const
{
    return d_->model.preedit;
}

std::string LineEditor::brokenInvariant() const
{
    const EditorModel& m = d_->model;
    const auto boundary = [&](std::size_t position) {
        return position <= m.text.size() && m.snapBack(position) == position;
    };
    if (!boundary(m.cursor) || !boundary(m.anchor)) {
        return "cursor " + std::to_string(m.cursor) + " or anchor " + std::to_string(m.anchor) +
               " is no character boundary within the " + std::to_string(m.text.size()) +
               " bytes of the text";
    }
    for (const TextMark& mark : m.marks) {
        if (mark.begin > mark.end || !boundary(mark.begin) || !boundary(mark.end)) {
            return "the mark [" + std::to_string(mark.begin) + ", " + std::to_string(mark.end) +
                   ") is out of order or off the character boundaries of the text";
        }
    }
    if (!m.history.fits(m.text)) {
        return "the undo history does not fit the text";
    }
    return {};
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

void LineEditor::State::commitPreedit()
{
    if (!model.preedit.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        dropPreedit();
    }
}

void LineEditor::State::moveCursor(std::size_t position, bool mark)
{
    commitPreedit();
    const Change change(*this);
    if (position != model.cursor) {
        model.history.separate();
    }
    if (!mark) {
        model.anchor = position;
    }
    model.cursor = position;
    change.announce();
}

void LineEditor::State::selectForEdit(std::size_t anchor, std::size_t cursor)
{
    model.anchor = model.snapBack(anchor);
    model.cursor = model.snapBack(cursor);
}

bool LineEditor::State::replace(std::size_t from, std::size_t to, std::string_view bytes,
                                EditHistory::Kind kind, bool endsGroup)
{
    keepOfferedSelection();
    const Change change(*this);
    // The history makes room for the record first, so that once the text has changed nothing
    // can fail: a try that finds no memory has changed nothing, and what it took is freed
    // before the memory relief runs.
    std::string_view removed; // where the history keeps it
    const bool done = Attempt([&] {
        EditHistory::Record record =
            model.history.prepare(kind, from, model.text.read(from, to), bytes.size(),
                                  EditHistory::Caret{model.anchor, model.cursor}, endsGroup);
        model.text.replace(from, to, bytes);
        removed = model.history.commit(std::move(record));
    });
    if (!done) {
        emit q.outOfMemory();
        return false;
    }
    model.cursor = model.anchor = from + bytes.size();
    const TextChange text{from, removed, bytes.size()};
    change.announce(&text);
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
    d_->commitPreedit();
    const State::Change change(*d_);
    if (!d_->model.text.empty()) {
        d_->model.history.separate();
    }
    d_->model.anchor = 0;
    d_->model.cursor = d_->model.text.size();
    change.announce();
}

void LineEditor::deselect()
{
    const State::Change change(*d_);
    d_->model.anchor = d_->model.cursor;
    change.announce();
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
    // last word of the text: a trailing run of CR and LF is dropped, every other character
    // kept, line breaks inside included.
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
    keepOfferedSelection();
    const Change change(*this);
    // As an edit: the history prepares the step, the text changes in one replacement, and the
    // step is committed, which cannot fail.
    EditHistory::Span span;
    std::string removed;
    EditHistory::Caret caret;
    const bool stepped = Attempt([&] {
        EditHistory::Step step;
        if (forward) {
            model.history.prepareRedo(model.text, step);
        } else {
            model.history.prepareUndo(model.text, step);
        }
        model.text.replaceJoined(step.span.position, step.span.position + step.span.removed,
                                 step.bytes);
        caret = model.history.commit(step, model.text);
        span = step.span;
        removed = std::move(step.removed);
    });
    if (!stepped) {
        emit q.outOfMemory();
        return;
    }
    model.anchor = std::min(caret.anchor, model.text.size());
    model.cursor = std::min(caret.cursor, model.text.size());
    const TextChange text{span.position, removed, span.added};
    change.announce(&text);
}

void LineEditor::clear()
{
    // As QLineEdit::clear: undoable, and a change of its own, whose undo selects the text again
    // with the cursor where it stood. A cursor inside the text goes to its end there, since a
    // selection here runs from its anchor to the cursor.
    EditorModel& m = d_->model;
    if (m.text.empty()) {
        m.history.separate(); // what comes next is a change of its own all the same
        return;
    }
    const State::Change change(*d_);
    m.history.separate();
    m.anchor = m.cursor == 0 ? m.text.size() : 0;
    m.cursor = m.cursor == 0 ? 0 : m.text.size();
    change.announce();
    del();
    m.history.separate();
}
