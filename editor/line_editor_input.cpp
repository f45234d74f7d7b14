// The line editor's input: keys by QKeySequence's standard keys, mouse, focus, the blinking
// cursor's timer, the context menu and input methods, each as QLineEdit handles it on this
// platform. Input methods see only a window of text around the cursor, never the whole text;
// no timer runs without the focus.

#include "editor/line_editor.h"
#include "editor/line_editor_state.h"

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

// Whether the platform's key bindings are the Windows ones, where QLineEdit moves from the
// cursor over a selection (elsewhere Left and Right collapse it to its start and end). Qt
// names the scheme only through its bindings, and only Windows undoes with Alt+Backspace.
bool WindowsKeyBindings()
{
    return QKeySequence::keyBindings(QKeySequence::Undo)
        .contains(QKeySequence(Qt::AltModifier | Qt::Key_Backspace));
}

} // namespace

bool LineEditor::handlesKey(QKeyEvent* event) const
{
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::SelectAll,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::Backspace,
    };
    for (QKeySequence::StandardKey key : keys) {
        if (event->matches(key)) {
            return true;
        }
    }
    if (event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        return true;
    }
    return acceptsText(event);
}

bool LineEditor::acceptsText(QKeyEvent* event)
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
        if (handlesKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LineEditor::keyPressEvent(QKeyEvent* event)
{
    State& s = *d_;
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    event->accept();
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        event->ignore(); // no default action here: the form's buttons are not defaults
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        const bool primary = QGuiApplication::clipboard()->supportsSelection() &&
                             event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             event->key() == Qt::Key_Insert;
        pasteFrom(primary ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        if (s.cursor < s.text.size()) {
            s.anchor = s.cursor;
            s.cursor = s.text.size();
            copy();
            del();
        } else {
            moveCursor(s.cursor, false); // nothing to delete: the selection goes
        }
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        if (!s.text.empty()) {
            s.anchor = 0;
            s.cursor = s.text.size();
            copy();
            del();
        }
    } else if (event->matches(QKeySequence::MoveToStartOfLine) ||
               event->matches(QKeySequence::MoveToStartOfBlock)) {
        moveCursor(0, false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine) ||
               event->matches(QKeySequence::MoveToEndOfBlock)) {
        moveCursor(s.text.size(), false);
    } else if (event->matches(QKeySequence::SelectStartOfLine) ||
               event->matches(QKeySequence::SelectStartOfBlock)) {
        moveCursor(0, true);
    } else if (event->matches(QKeySequence::SelectEndOfLine) ||
               event->matches(QKeySequence::SelectEndOfBlock)) {
        moveCursor(s.text.size(), true);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        if (s.hasSelection() && !WindowsKeyBindings()) {
            moveCursor(s.selEnd(), false);
        } else {
            moveCursor(ltr ? s.nextGrapheme(s.cursor) : s.prevGrapheme(s.cursor), false);
        }
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        moveCursor(ltr ? s.nextGrapheme(s.cursor) : s.prevGrapheme(s.cursor), true);
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        if (s.hasSelection() && !WindowsKeyBindings()) {
            moveCursor(s.selStart(), false);
        } else {
            moveCursor(ltr ? s.prevGrapheme(s.cursor) : s.nextGrapheme(s.cursor), false);
        }
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        moveCursor(ltr ? s.prevGrapheme(s.cursor) : s.nextGrapheme(s.cursor), true);
    } else if (event->matches(QKeySequence::MoveToNextWord)) {
        moveCursor(ltr ? s.nextWord(s.cursor) : s.prevWord(s.cursor), false);
    } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
        moveCursor(ltr ? s.prevWord(s.cursor) : s.nextWord(s.cursor), false);
    } else if (event->matches(QKeySequence::SelectNextWord)) {
        moveCursor(ltr ? s.nextWord(s.cursor) : s.prevWord(s.cursor), true);
    } else if (event->matches(QKeySequence::SelectPreviousWord)) {
        moveCursor(ltr ? s.prevWord(s.cursor) : s.nextWord(s.cursor), true);
    } else if (event->matches(QKeySequence::Delete)) {
        del();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        // As QLineEdit: the selection is extended from the cursor, not deleted as it is; when
        // that leaves nothing selected, the next character goes.
        moveCursor(s.nextWord(s.cursor), true);
        del();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        // As QLineEdit: the selection is extended from the cursor, not deleted as it is.
        moveCursor(s.prevWord(s.cursor), true);
        if (s.hasSelection()) {
            del();
        }
    } else if (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ControlModifier)) {
        // Any other Ctrl+Backspace, as QLineEdit: the word before goes, or with none the
        // character after.
        moveCursor(s.prevWord(s.cursor), true);
        del();
    } else if (event->matches(QKeySequence::Backspace) || event->key() == Qt::Key_Backspace) {
        backspace(); // with any modifiers but Ctrl, as QLineEdit
    } else if (acceptsText(event)) {
        insert(event->text());
        return; // typing leaves no selection to offer
    } else {
        event->ignore();
    }
    if (event->isAccepted()) {
        offerSelection(); // QLineEdit copies the selection after every key it handles
    }
}

void LineEditor::mousePressEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!s.preedit.isEmpty()) {
        QGuiApplication::inputMethod()->commit();
        if (s.dropPreedit()) {
            update();
        }
    }
    if (event->button() == Qt::RightButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (s.tripleClickTimer.isActive() &&
        (pos - s.tripleClickPos).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    moveCursor(positionAt(pos), mark);
    s.mouseSelecting = event->button() == Qt::LeftButton;
}

void LineEditor::mouseMoveEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    moveCursor(positionAt(pos), true);
    // Past an edge the view keeps scrolling while the pointer stays there.
    const QRect line = lineRect();
    s.autoScrollDirection = pos.x() < line.left() ? -1 : pos.x() > line.right() ? 1 : 0;
    if (s.autoScrollDirection != 0 && s.mouseSelecting) {
        if (!s.autoScrollTimer.isActive()) {
            s.autoScrollTimer.start(100, this);
        }
    } else {
        s.autoScrollTimer.stop();
    }
}

void LineEditor::mouseReleaseEvent(QMouseEvent* event)
{
    State& s = *d_;
    s.autoScrollTimer.stop();
    s.mouseSelecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        if (event->button() == Qt::LeftButton) {
            offerSelection();
        } else if (event->button() == Qt::MiddleButton) {
            deselect();
            pasteFrom(QClipboard::Selection);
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
    std::size_t next = s.nextCodePoint(position);
    const std::size_t start = s.prevWord(next);
    moveCursor(start, false);
    std::size_t end = s.nextWord(start);
    while (end > position && end > 0 && IsSpace(DecodeAt(s.text, s.prevCodePoint(end)).first)) {
        end = s.prevCodePoint(end);
    }
    moveCursor(end, true);
    s.tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    s.tripleClickPos = pos;
}

void LineEditor::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Marks hold the cursor and the view at what they show, so a Tab into the field keeps them.
    const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if ((byTab || reason == Qt::ShortcutFocusReason) && !d_->hasSelection() &&
        !(byTab && !d_->marks.empty())) {
        selectAll();
    }
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    d_->cursorOn = true;
    if (flashTime >= 2) {
        d_->blinkTimer.start(flashTime / 2, this);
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
    d_->blinkTimer.stop();
    d_->autoScrollTimer.stop();
    d_->cursorOn = false;
    update();
    QWidget::focusOutEvent(event);
}

void LineEditor::timerEvent(QTimerEvent* event)
{
    State& s = *d_;
    if (event->timerId() == s.blinkTimer.timerId()) {
        s.cursorOn = !s.cursorOn;
        update(cursorRectangle());
    } else if (event->timerId() == s.tripleClickTimer.timerId()) {
        s.tripleClickTimer.stop();
    } else if (event->timerId() == s.autoScrollTimer.timerId()) {
        if (s.autoScrollDirection > 0) {
            moveCursor(s.nextGrapheme(s.cursor), true);
        } else if (s.autoScrollDirection < 0) {
            moveCursor(s.prevGrapheme(s.cursor), true);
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
    action->setEnabled(s.history.canUndo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    action = menu->addAction(label("&Redo", QKeySequence::Redo), this, &LineEditor::redo);
    action->setEnabled(s.history.canRedo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    menu->addSeparator();
    action = menu->addAction(label("Cu&t", QKeySequence::Cut), this, &LineEditor::cut);
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
    action = menu->addAction(label("&Copy", QKeySequence::Copy), this, &LineEditor::copy);
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    action = menu->addAction(label("&Paste", QKeySequence::Paste), this, &LineEditor::paste);
    action->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    action = menu->addAction(label("Delete", QKeySequence::UnknownKey), this, [this] {
        if (d_->hasSelection()) {
            removeSelection(true);
        }
    });
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    menu->addSeparator();
    action =
        menu->addAction(label("Select All", QKeySequence::SelectAll), this, &LineEditor::selectAll);
    action->setEnabled(!s.text.empty() && !(s.selStart() == 0 && s.selEnd() == s.text.size()));
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    return menu;
}

// The window of text offered to input methods: about kSurroundBytes on each side of the cursor.
std::pair<std::size_t, std::size_t> LineEditor::surroundingWindow() const
{
    const State& s = *d_;
    const std::size_t from = s.cursor > kSurroundBytes ? s.snapBack(s.cursor - kSurroundBytes) : 0;
    const std::size_t to = s.snapForward(std::min(s.text.size(), s.cursor + kSurroundBytes));
    return {from, to};
}

void LineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    State& s = *d_;
    const QString commit = event->commitString();
    const int replaceFrom = event->replacementStart();
    const int replaceLength = event->replacementLength();
    // As QLineEdit: input of any kind (a commit, a replacement, a preedit that changes) first
    // takes the selection away.
    if ((!commit.isEmpty() || replaceLength > 0 || event->preeditString() != s.preedit) &&
        s.hasSelection()) {
        removeSelection(false);
    }
    if (!commit.isEmpty() || replaceLength > 0) {
        // The replaced range counts from the cursor in UTF-16 units; the cursor ends after the
        // commit, or, as QLineEdit puts it when nothing is committed, where it stood less what
        // the replacement took away before it.
        const auto [from, to] = surroundingWindow();
        const Slice window(s.text, from, to);
        const int cursorUnit = window.unitOf(s.cursor);
        const int start = std::max(0, cursorUnit + replaceFrom);
        s.anchor = window.byteOf(start);
        s.cursor = window.byteOf(start + replaceLength);
        insert(commit);
        if (commit.isEmpty() && replaceFrom < 0) {
            const int cursorAfter = cursorUnit - std::min(-replaceFrom, replaceLength);
            const std::size_t target =
                Slice(s.text, from, s.snapForward(std::min(s.text.size(), to)))
                    .byteOf(std::max(0, cursorAfter));
            if (target != s.cursor) {
                const std::size_t oldCursor = s.cursor;
                s.cursor = s.anchor = target;
                changed(oldCursor, false);
            }
        }
    }
    s.preedit = event->preeditString();
    s.preeditCursor = int(s.preedit.size());
    s.preeditCursorVisible = true;
    s.preeditFormats.clear();
    s.scrollDirty = true; // the preedit text takes room in the view
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            s.preeditCursor = attribute.start;
            s.preeditCursorVisible = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) {
                s.preeditFormats.append({attribute.start, attribute.length, format});
            }
        } else if (attribute.type == QInputMethodEvent::Selection && s.preedit.isEmpty()) {
            const Slice current(s.text, surroundingWindow().first, surroundingWindow().second);
            setSelection(current.byteOf(attribute.start),
                         current.byteOf(attribute.start + attribute.length));
        }
    }
    update();
    updateMicroFocus();
}

QVariant LineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const State& s = *d_;
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(cursorRectangle());
    case Qt::ImAnchorRectangle:
        return QRectF(characterRect(s.anchor));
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
    const auto [from, to] = surroundingWindow();
    const Slice window(s.text, from, to);
    switch (query) {
    case Qt::ImSurroundingText:
        return window.text;
    case Qt::ImCursorPosition:
        return window.unitOf(s.cursor);
    case Qt::ImAnchorPosition:
        return window.unitOf(std::clamp(s.anchor, from, to));
    case Qt::ImCurrentSelection:
        return window.text.mid(window.unitOf(std::clamp(s.selStart(), from, to)),
                               window.unitOf(std::clamp(s.selEnd(), from, to)) -
                                   window.unitOf(std::clamp(s.selStart(), from, to)));
    case Qt::ImTextBeforeCursor:
        return window.text.left(window.unitOf(s.cursor));
    case Qt::ImTextAfterCursor:
        return window.text.mid(window.unitOf(s.cursor));
    default:
        return QWidget::inputMethodQuery(query);
    }
}
