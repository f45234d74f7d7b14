// The line editor's input: keys through one table of QKeySequence's standard keys, mouse,
// focus, the blinking cursor's timer, the context menu and input methods, each as QLineEdit
// handles it on this platform. It owns EditorInput (timers, mouse, the offered primary
// selection); it changes the model only through the editor's edits, State::moveCursor(),
// State::selectForEdit() and, for the preedit an input method sends, State::finishChange().
// Input methods see only a window of text around the cursor, never the whole text; no timer
// runs without the focus. F8 and Shift+F8, outside the table, step through the marks.

#include "editor/line_editor.h"
#include "editor/line_editor_state.h"

#include <cstddef>
#include <optional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

using namespace line_editor_detail;

namespace {

// What a key does in the editor.
enum class KeyAction {
    Undo,
    Redo,
    SelectAll,
    Copy,
    Paste,
    Cut,
    DeleteEndOfLine,
    DeleteCompleteLine,
    MoveToStart,
    MoveToEnd,
    SelectToStart,
    SelectToEnd,
    MoveToNextChar,
    MoveToPreviousChar,
    SelectNextChar,
    SelectPreviousChar,
    MoveToNextWord,
    MoveToPreviousWord,
    SelectNextWord,
    SelectPreviousWord,
    Delete,
    DeleteEndOfWord,
    DeleteStartOfWord,
    Backspace,
};

struct KeyBinding {
    QKeySequence::StandardKey key;
    KeyAction action;
};

// The platform's standard keys that the editor handles, in the order QLineEdit tries them:
// the first that matches a key press decides. The same table answers the shortcut check, so a
// key the editor acts on is never taken by a shortcut.
constexpr KeyBinding kKeys[] = {
    {QKeySequence::Undo, KeyAction::Undo},
    {QKeySequence::Redo, KeyAction::Redo},
    {QKeySequence::SelectAll, KeyAction::SelectAll},
    {QKeySequence::Copy, KeyAction::Copy},
    {QKeySequence::Paste, KeyAction::Paste},
    {QKeySequence::Cut, KeyAction::Cut},
    {QKeySequence::DeleteEndOfLine, KeyAction::DeleteEndOfLine},
    {QKeySequence::DeleteCompleteLine, KeyAction::DeleteCompleteLine},
    {QKeySequence::MoveToStartOfLine, KeyAction::MoveToStart},
    {QKeySequence::MoveToStartOfBlock, KeyAction::MoveToStart},
    {QKeySequence::MoveToEndOfLine, KeyAction::MoveToEnd},
    {QKeySequence::MoveToEndOfBlock, KeyAction::MoveToEnd},
    {QKeySequence::SelectStartOfLine, KeyAction::SelectToStart},
    {QKeySequence::SelectStartOfBlock, KeyAction::SelectToStart},
    {QKeySequence::SelectEndOfLine, KeyAction::SelectToEnd},
    {QKeySequence::SelectEndOfBlock, KeyAction::SelectToEnd},
    {QKeySequence::MoveToNextChar, KeyAction::MoveToNextChar},
    {QKeySequence::SelectNextChar, KeyAction::SelectNextChar},
    {QKeySequence::MoveToPreviousChar, KeyAction::MoveToPreviousChar},
    {QKeySequence::SelectPreviousChar, KeyAction::SelectPreviousChar},
    {QKeySequence::MoveToNextWord, KeyAction::MoveToNextWord},
    {QKeySequence::MoveToPreviousWord, KeyAction::MoveToPreviousWord},
    {QKeySequence::SelectNextWord, KeyAction::SelectNextWord},
    {QKeySequence::SelectPreviousWord, KeyAction::SelectPreviousWord},
    {QKeySequence::Delete, KeyAction::Delete},
    {QKeySequence::DeleteEndOfWord, KeyAction::DeleteEndOfWord},
    {QKeySequence::DeleteStartOfWord, KeyAction::DeleteStartOfWord},
    {QKeySequence::Backspace, KeyAction::Backspace},
};

// The action of a key press, when the editor has one: the table's, or Backspace for the
// Backspace key alone or with Shift, which not every platform binds.
std::optional<KeyAction> ActionOf(const QKeyEvent* event)
{
    for (const KeyBinding& binding : kKeys) {
        if (event->matches(binding.key)) {
            return binding.action;
        }
    }
    if (event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        return KeyAction::Backspace;
    }
    return std::nullopt;
}

// The direction of a key that steps through the marks: F8 forward, Shift+F8 back, as diff
// tools step through differences; neither QLineEdit nor any platform's standard keys use them.
std::optional<bool> MarkStepForward(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_F8) {
        return std::nullopt;
    }
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        return true;
    }
    if (modifiers == Qt::ShiftModifier) {
        return false;
    }
    return std::nullopt;
}

// The start of the nearest mark after `cursor` (or before it), in text order whatever the
// order of `marks`; past the last mark the first, before the first the last, so that the key
// goes round the marks as a diff tool goes round its differences. None when no mark holds a
// character.
std::optional<std::size_t> MarkBeside(const std::vector<TextMark>& marks, std::size_t cursor,
                                      bool forward)
{
    std::optional<std::size_t> nearest;
    std::optional<std::size_t> around; // the first start (forward) or the last
    const auto before = [forward](std::size_t a, std::size_t b) { return forward ? a < b : a > b; };
    for (const TextMark& mark : marks) {
        if (mark.begin == mark.end) {
            continue;
        }
        if (before(cursor, mark.begin) && (!nearest || before(mark.begin, *nearest))) {
            nearest = mark.begin;
        }
        if (!around || before(mark.begin, *around)) {
            around = mark.begin;
        }
    }
    return nearest ? nearest : around;
}

// Whether the platform's key bindings are the Windows ones, where QLineEdit moves from the
// cursor over a selection (elsewhere Left and Right collapse it to its start and end). Qt
// names the scheme only through its bindings, and only Windows undoes with Alt+Backspace.
bool WindowsKeyBindings()
{
    return QKeySequence::keyBindings(QKeySequence::Undo)
        .contains(QKeySequence(Qt::AltModifier | Qt::Key_Backspace));
}

} // namespace

bool LineEditor::State::handlesKey(QKeyEvent* event) const
{
    return ActionOf(event).has_value() || acceptsText(event) ||
           (MarkStepForward(event).has_value() && !model.marks.empty());
}

bool LineEditor::State::acceptsText(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    // Ctrl with a keypad key types, as in QLineEdit.
    const auto modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) {
        return true;
    }
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

bool LineEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (d_->handlesKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LineEditor::keyPressEvent(QKeyEvent* event)
{
    State& s = *d_;
    event->accept();
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        event->ignore(); // no default action here: the form's buttons are not defaults
        return;
    }
    if (const std::optional<bool> forward = MarkStepForward(event)) {
        // To the next or previous mark's start, which brings the mark into view.
        if (const auto start = MarkBeside(s.model.marks, s.model.cursor, *forward)) {
            d_->moveCursor(*start, false);
        } else {
            event->ignore();
        }
        return;
    }
    const std::optional<KeyAction> action = ActionOf(event);
    if (!action && event->key() == Qt::Key_Backspace) {
        // Any other Backspace, as QLineEdit: with Ctrl the word before goes (or, with none,
        // the character after), without it the character before.
        if (event->modifiers() & Qt::ControlModifier) {
            d_->moveCursor(PreviousWord(s.model.text, s.model.cursor), true);
            del();
        } else {
            backspace();
        }
        d_->offerSelection();
        return;
    }
    if (!action) {
        if (d_->acceptsText(event)) {
            insert(event->text());
        } else {
            event->ignore();
        }
        return;
    }
    // Character moves step from the cursor, even with a selection, as QLineEdit moves with the
    // Windows bindings (with the others Left and Right collapse a selection); in a
    // right-to-left text the arrows swap.
    const bool ltr = s.model.direction() == Qt::LeftToRight; // the text's, as QLineEdit's
    const auto forward = [&] {
        return ltr ? NextGrapheme(s.model.text, s.model.cursor)
                   : PreviousGrapheme(s.model.text, s.model.cursor);
    };
    const auto backward = [&] {
        return ltr ? PreviousGrapheme(s.model.text, s.model.cursor)
                   : NextGrapheme(s.model.text, s.model.cursor);
    };
    const auto wordForward = [&] {
        return ltr ? NextWord(s.model.text, s.model.cursor)
                   : PreviousWord(s.model.text, s.model.cursor);
    };
    const auto wordBackward = [&] {
        return ltr ? PreviousWord(s.model.text, s.model.cursor)
                   : NextWord(s.model.text, s.model.cursor);
    };
    switch (*action) {
    case KeyAction::Undo:
        undo();
        break;
    case KeyAction::Redo:
        redo();
        break;
    case KeyAction::SelectAll:
        selectAll();
        break;
    case KeyAction::Copy:
        copy();
        break;
    case KeyAction::Paste: {
        const bool primary = QGuiApplication::clipboard()->supportsSelection() &&
                             event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             event->key() == Qt::Key_Insert;
        d_->pasteFrom(primary ? QClipboard::Selection : QClipboard::Clipboard);
        break;
    }
    case KeyAction::Cut:
        cut();
        break;
    case KeyAction::DeleteEndOfLine:
        if (s.model.cursor < s.model.text.size()) {
            s.selectForEdit(s.model.cursor, s.model.text.size());
            copy();
            del();
        } else {
            d_->moveCursor(s.model.cursor, false); // nothing to delete: the selection goes
        }
        break;
    case KeyAction::DeleteCompleteLine:
        if (!s.model.text.empty()) {
            s.selectForEdit(0, s.model.text.size());
            copy();
            del();
        }
        break;
    case KeyAction::MoveToStart:
        d_->moveCursor(0, false);
        break;
    case KeyAction::MoveToEnd:
        d_->moveCursor(s.model.text.size(), false);
        break;
    case KeyAction::SelectToStart:
        d_->moveCursor(0, true);
        break;
    case KeyAction::SelectToEnd:
        d_->moveCursor(s.model.text.size(), true);
        break;
    case KeyAction::MoveToNextChar:
        d_->moveCursor(
            s.model.hasSelection() && !WindowsKeyBindings() ? s.model.selEnd() : forward(), false);
        break;
    case KeyAction::SelectNextChar:
        d_->moveCursor(forward(), true);
        break;
    case KeyAction::MoveToPreviousChar:
        d_->moveCursor(s.model.hasSelection() && !WindowsKeyBindings() ? s.model.selStart()
                                                                       : backward(),
                       false);
        break;
    case KeyAction::SelectPreviousChar:
        d_->moveCursor(backward(), true);
        break;
    case KeyAction::MoveToNextWord:
        d_->moveCursor(wordForward(), false);
        break;
    case KeyAction::MoveToPreviousWord:
        d_->moveCursor(wordBackward(), false);
        break;
    case KeyAction::SelectNextWord:
        d_->moveCursor(wordForward(), true);
        break;
    case KeyAction::SelectPreviousWord:
        d_->moveCursor(wordBackward(), true);
        break;
    case KeyAction::Delete:
        del();
        break;
    case KeyAction::DeleteEndOfWord:
        // As QLineEdit: the selection is extended from the cursor, not deleted as it is; when
        // that leaves nothing selected, the next character goes.
        d_->moveCursor(NextWord(s.model.text, s.model.cursor), true);
        del();
        break;
    case KeyAction::DeleteStartOfWord:
        // As QLineEdit: the selection is extended from the cursor, not deleted as it is.
        d_->moveCursor(PreviousWord(s.model.text, s.model.cursor), true);
        if (s.model.hasSelection()) {
            del();
        }
        break;
    case KeyAction::Backspace:
        backspace();
        break;
    }
    d_->offerSelection(); // QLineEdit copies the selection after every key it handles
}

void LineEditor::mousePressEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!s.model.preedit.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        d_->dropPreedit();
    }
    if (event->button() == Qt::RightButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (s.input.tripleClickTimer.isActive() &&
        (pos - s.input.tripleClickPos).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    d_->moveCursor(positionAt(pos), mark);
    s.input.mouseSelecting = event->button() == Qt::LeftButton;
}

void LineEditor::mouseMoveEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    d_->moveCursor(positionAt(pos), true);
    // Past an edge the view keeps scrolling while the pointer stays there.
    const QRect line = d_->lineRect();
    s.input.autoScrollDirection = pos.x() < line.left() ? -1 : pos.x() > line.right() ? 1 : 0;
    if (s.input.autoScrollDirection != 0 && s.input.mouseSelecting) {
        if (!s.input.autoScrollTimer.isActive()) {
            s.input.autoScrollTimer.start(100, this);
        }
    } else {
        s.input.autoScrollTimer.stop();
    }
}

void LineEditor::mouseReleaseEvent(QMouseEvent* event)
{
    State& s = *d_;
    s.input.autoScrollTimer.stop();
    s.input.mouseSelecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        if (event->button() == Qt::LeftButton) {
            d_->offerSelection();
        } else if (event->button() == Qt::MiddleButton) {
            deselect();
            d_->pasteFrom(QClipboard::Selection);
        }
    }
}

void LineEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    const std::size_t position = positionAt(pos);
    // As QLineEdit: the word (or run of separators) around the position, without the spaces
    // after it.
    std::size_t next = NextCodePoint(s.model.text, position);
    const std::size_t start = PreviousWord(s.model.text, next);
    d_->moveCursor(start, false);
    std::size_t end = NextWord(s.model.text, start);
    while (end > position && end > 0 &&
           IsSpace(DecodeAt(s.model.text, PreviousCodePoint(s.model.text, end)).first)) {
        end = PreviousCodePoint(s.model.text, end);
    }
    d_->moveCursor(end, true);
    s.input.tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    s.input.tripleClickPos = pos;
}

void LineEditor::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Marks hold the cursor and the view at what they show, so a Tab into the field keeps them.
    const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if ((byTab || reason == Qt::ShortcutFocusReason) && !d_->model.hasSelection() &&
        !(byTab && !d_->model.marks.empty())) {
        selectAll();
    }
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    d_->input.cursorOn = true;
    if (flashTime >= 2) {
        d_->input.blinkTimer.start(flashTime / 2, this);
    }
    update();
    QWidget::focusInEvent(event);
}

void LineEditor::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        deselect();
    }
    d_->input.blinkTimer.stop();
    d_->input.autoScrollTimer.stop();
    d_->input.cursorOn = false;
    update();
    QWidget::focusOutEvent(event);
}

void LineEditor::timerEvent(QTimerEvent* event)
{
    State& s = *d_;
    if (event->timerId() == s.input.blinkTimer.timerId()) {
        s.input.cursorOn = !s.input.cursorOn;
        update(d_->cursorRectangle());
    } else if (event->timerId() == s.input.tripleClickTimer.timerId()) {
        s.input.tripleClickTimer.stop();
    } else if (event->timerId() == s.input.autoScrollTimer.timerId()) {
        // Toward the edge the pointer is past: in a right-to-left text the start is right.
        const int direction = s.model.direction() == Qt::RightToLeft ? -s.input.autoScrollDirection
                                                                     : s.input.autoScrollDirection;
        if (direction > 0) {
            d_->moveCursor(NextGrapheme(s.model.text, s.model.cursor), true);
        } else if (direction < 0) {
            d_->moveCursor(PreviousGrapheme(s.model.text, s.model.cursor), true);
        }
    } else {
        QWidget::timerEvent(event);
    }
}

void LineEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* LineEditor::createStandardContextMenu()
{
    State& s = *d_;
    auto* menu = new QMenu(this);
    const bool showShortcuts =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    auto label = [showShortcuts](const char* text, QKeySequence::StandardKey key) {
        QString result = QCoreApplication::translate("QLineEdit", text);
        const QKeySequence sequence(key);
        if (showShortcuts && key != QKeySequence::UnknownKey && !sequence.isEmpty()) {
            result += u'\t' + sequence.toString(QKeySequence::NativeText);
        }
        return result;
    };
    QAction* action = menu->addAction(label("&Undo", QKeySequence::Undo), this, &LineEditor::undo);
    action->setEnabled(s.model.history.canUndo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    action = menu->addAction(label("&Redo", QKeySequence::Redo), this, &LineEditor::redo);
    action->setEnabled(s.model.history.canRedo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    menu->addSeparator();
    action = menu->addAction(label("Cu&t", QKeySequence::Cut), this, &LineEditor::cut);
    action->setEnabled(s.model.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
    action = menu->addAction(label("&Copy", QKeySequence::Copy), this, &LineEditor::copy);
    action->setEnabled(s.model.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    action = menu->addAction(label("&Paste", QKeySequence::Paste), this, &LineEditor::paste);
    action->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    action = menu->addAction(label("Delete", QKeySequence::UnknownKey), this, [this] {
        if (d_->model.hasSelection()) {
            d_->removeSelection(true);
        }
    });
    action->setEnabled(s.model.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    menu->addSeparator();
    action =
        menu->addAction(label("Select All", QKeySequence::SelectAll), this, &LineEditor::selectAll);
    action->setEnabled(!s.model.text.empty() &&
                       !(s.model.selStart() == 0 && s.model.selEnd() == s.model.text.size()));
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    return menu;
}

// The window of text offered to input methods: about kSurroundBytes on each side of the cursor.
// The queries after one change ask for it many times; it is read again only when the window
// or the text has moved.
const Slice& LineEditor::State::surroundingWindow()
{
    const std::size_t from =
        model.cursor > kSurroundBytes ? model.snapBack(model.cursor - kSurroundBytes) : 0;
    const std::size_t to =
        model.snapForward(std::min(model.text.size(), model.cursor + kSurroundBytes));
    if (!input.surroundingValid || input.surrounding.from != from || input.surrounding.to != to ||
        input.surroundingVersion != model.textVersion) {
        input.surroundingValid = false;
        input.surrounding = Slice(model.text, from, to);
        input.surroundingVersion = model.textVersion;
        input.surroundingValid = true;
    }
    return input.surrounding;
}

void LineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    State& s = *d_;
    const QString commit = event->commitString();
    const int replaceFrom = event->replacementStart();
    const int replaceLength = event->replacementLength();
    // As QLineEdit: input of any kind (a commit, a replacement, a preedit that changes) first
    // takes the selection away.
    if ((!commit.isEmpty() || replaceLength > 0 || event->preeditString() != s.model.preedit) &&
        s.model.hasSelection()) {
        s.removeSelection(false);
    }
    if (!commit.isEmpty() || replaceLength > 0) {
        // The replaced range counts from the cursor in UTF-16 units; the cursor ends after the
        // commit, or, as QLineEdit puts it when nothing is committed, where it stood less what
        // the replacement took away before it.
        const Slice window = s.surroundingWindow(); // a copy: the edit moves the window
        const int cursorUnit = window.unitOf(s.model.cursor);
        const int start = std::max(0, cursorUnit + replaceFrom);
        s.selectForEdit(window.byteOf(start), window.byteOf(start + replaceLength));
        insert(commit);
        if (commit.isEmpty() && replaceFrom < 0) {
            const int cursorAfter = cursorUnit - std::min(-replaceFrom, replaceLength);
            const std::size_t target =
                Slice(s.model.text, window.from,
                      s.model.snapForward(std::min(s.model.text.size(), window.to)))
                    .byteOf(std::max(0, cursorAfter));
            if (target != s.model.cursor) {
                const std::size_t oldCursor = s.model.cursor;
                s.selectForEdit(target, target);
                s.finishChange(oldCursor, false);
            }
        }
    }
    State::PreeditChange preedit{
        event->preeditString(), int(event->preeditString().size()), true, {}};
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preedit.cursor = attribute.start;
            preedit.cursorVisible = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) {
                preedit.formats.append({attribute.start, attribute.length, format});
            }
        }
    }
    const bool composing = !preedit.text.isEmpty();
    s.finishChange(s.model.cursor, s.model.hasSelection(), nullptr, &preedit);
    // A selection the input method asks for, with nothing composed, after the preedit is in
    // place, as QLineEdit sets it.
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Selection && !composing) {
            const Slice& current = d_->surroundingWindow();
            setSelection(current.byteOf(attribute.start),
                         current.byteOf(attribute.start + attribute.length));
        }
    }
}

QVariant LineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const State& s = *d_;
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(d_->cursorRectangle());
    case Qt::ImAnchorRectangle:
        return QRectF(characterRect(s.model.anchor));
    case Qt::ImFont:
        return font();
    case Qt::ImHints:
        return int(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        break;
    }
    const Slice& window = d_->surroundingWindow();
    const std::size_t from = window.from;
    const std::size_t to = window.to;
    switch (query) {
    case Qt::ImSurroundingText:
        return window.text;
    case Qt::ImCursorPosition:
        return window.unitOf(s.model.cursor);
    case Qt::ImAnchorPosition:
        return window.unitOf(std::clamp(s.model.anchor, from, to));
    case Qt::ImCurrentSelection:
        return window.text.mid(window.unitOf(std::clamp(s.model.selStart(), from, to)),
                               window.unitOf(std::clamp(s.model.selEnd(), from, to)) -
                                   window.unitOf(std::clamp(s.model.selStart(), from, to)));
    case Qt::ImTextBeforeCursor:
        return window.text.left(window.unitOf(s.model.cursor));
    case Qt::ImTextAfterCursor:
        return window.text.mid(window.unitOf(s.model.cursor));
    default:
        return QWidget::inputMethodQuery(query);
    }
}
