// LineEditor judged against QLineEdit: the same seeded random sequences of keys, typing,
// undo and redo, clipboard use, clicks and drags, input-method commits and preedits, calls of
// the interface (clear, insert, setSelection, setCursorPosition) and the context menu's actions
// go to a QLineEdit and to a LineEditor holding the same small ASCII text (so byte offsets
// equal QChar indices: letters, digits, spaces and every ASCII punctuation mark), with the same
// font and size; after every step text, cursor, selection, undo state, clipboard and, where the
// platform has one, the primary selection must agree, and the editor's model must hold its
// invariant (LineEditor::brokenInvariant). Each sequence ends after a random number of steps
// and a run of undos and redos; it ends early where docs/fields.md ("Where the fields differ")
// says QLineEdit goes its own way. The first difference fails with the seed and the steps that
// led to it. The QLineEdit plays a whole sequence first, then the
// clipboard is reset and the LineEditor plays it, so that neither meets what the other put on
// the clipboard or in the primary selection.
//
// The suite runs this on the offscreen platform (Windows key bindings) and again on the xcb
// platform under Xvfb (tests/with_xvfb.sh: the X11 key bindings and the primary selection).
// Rows of known differences, each found once by such sequences and mended since, replay them
// step by step (knownDifferencesAgreeWithQLineEdit).
//
// Both widgets are repainted after every step (see Settle), since QLineEdit scrolls its view
// only when it paints and clicks land according to that view; the cursor's place on screen is
// compared too. Neither takes the focus (QLineEdit selects
// all on a Tab focus and deselects on losing it, which is tested apart), and timers never run
// between steps, as in one quick burst of input.
//
// Left out on purpose: control characters (QLineEdit draws them as spaces, the editor as
// visible pictures, so their widths differ).

#include "editor/line_editor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QtTest>

namespace {

struct Step {
    QString name;
    std::function<void(QWidget*)> apply;
    // Whether QLineEdit, as it stands before the step, would meet one of its own faults in it
    // (docs/fields.md, "Where the fields differ"): the sequence is not worth matching from there.
    std::function<bool(const QLineEdit&)> peerFault = nullptr;
};

// A person's events come with paints between them, and QLineEdit scrolls when it paints, by
// one of its rules at each paint; one rule's result can call for another at the next paint,
// which the blinking cursor brings soon after. The view compared is where the rules rest,
// after at most three paints.
void Settle(QWidget* widget)
{
    for (int i = 0; i < 3; ++i) {
        widget->repaint();
    }
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, QPoint pos)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
    Settle(widget);
}

QString Describe(QKeySequence::StandardKey key)
{
    return QKeySequence(key).toString() + " (" +
           QMetaEnum::fromType<QKeySequence::StandardKey>().valueToKey(key) + ")";
}

// An input method's event as a person's input method sends it: `commit` replacing `length`
// UTF-16 units from `from`, relative to the cursor, where there is one; the preedit `preedit`
// underlined, with its cursor at `cursor` (within it) shown, or hidden.
struct InputMethodInput {
    std::optional<QString> commit;
    int from = 0;
    int length = 0;
    QString preedit;
    int cursor = 0;
    bool hidden = false;

    // "im commit '<t>' <from> <length> preedit '<p>' <cursor> hidden", either part (and
    // "hidden") left out where there is none.
    static std::optional<InputMethodInput> parse(const QString& step)
    {
        static const QRegularExpression form(
            "^im(?: commit '([^']*)' (-?\\d+) (\\d+))?(?: preedit '([^']*)' (\\d+)( hidden)?)?$");
        const QRegularExpressionMatch match = form.match(step);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        InputMethodInput input;
        if (match.hasCaptured(2)) {
            input.commit = match.captured(1);
            input.from = match.captured(2).toInt();
            input.length = match.captured(3).toInt();
        }
        input.preedit = match.captured(4);
        input.cursor = match.captured(5).toInt();
        input.hidden = match.hasCaptured(6);
        return input;
    }

    QString describe() const
    {
        QString step = "im";
        if (commit) {
            step += QString(" commit '%1' %2 %3").arg(*commit).arg(from).arg(length);
        }
        if (!preedit.isEmpty()) {
            step +=
                QString(" preedit '%1' %2%3").arg(preedit).arg(cursor).arg(hidden ? " hidden" : "");
        }
        return step;
    }

    void sendTo(QWidget* widget) const
    {
        QList<QInputMethodEvent::Attribute> attributes;
        if (!preedit.isEmpty()) {
            attributes.append(
                {QInputMethodEvent::Cursor, std::min(cursor, int(preedit.size())), hidden ? 0 : 1});
            QTextCharFormat underlined;
            underlined.setFontUnderline(true);
            attributes.append({QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined});
        }
        QInputMethodEvent event(preedit, attributes);
        if (commit) {
            event.setCommitString(*commit, from, length);
        }
        QApplication::sendEvent(widget, &event);
    }
};

// Calls of QLineEdit's interface on either field; the random texts are ASCII, so its places
// are the editor's bytes.
int TextLength(QWidget* widget)
{
    if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return int(edit->text().size());
    }
    return int(qobject_cast<LineEditor*>(widget)->buffer().size());
}

// The cursor, the selection and the length of either field's text.
struct FieldState {
    int cursor = 0;
    int selectionStart = 0;
    int selected = 0; // the selection's length
    int size = 0;

    static FieldState of(QWidget* widget)
    {
        if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
            return {edit->cursorPosition(), edit->hasSelectedText() ? edit->selectionStart() : 0,
                    int(edit->selectedText().size()), int(edit->text().size())};
        }
        const auto* editor = qobject_cast<LineEditor*>(widget);
        return {int(editor->cursorPosition()), int(editor->selectionStart()),
                int(editor->selectionEnd() - editor->selectionStart()),
                int(editor->buffer().size())};
    }
};

std::unique_ptr<QMenu> ContextMenu(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return std::unique_ptr<QMenu>(edit->createStandardContextMenu());
    }
    return std::unique_ptr<QMenu>(qobject_cast<LineEditor*>(widget)->createStandardContextMenu());
}

// Whether a commit replacing `length` units from `from` reaches past the end of QLineEdit's
// text, once the selection that any input takes away is gone: QLineEdit then removes nothing,
// keeps the range as its selection past its text, or pads the text with spaces up to it.
bool ReachesPastTheText(const QLineEdit& edit, bool committing, int from, int length)
{
    const bool selected = edit.hasSelectedText();
    const int cursor = selected ? edit.selectionStart() : edit.cursorPosition();
    const int size = int(edit.text().size() - (selected ? edit.selectedText().size() : 0));
    const int start = std::max(0, cursor + from);
    return (length > 0 && start + length > size) || (committing && start > size);
}

// What is typed, and what texts and clipboards hold: a few letters, digits and spaces beside
// every ASCII punctuation mark, since word moves stop at punctuation.
const QString& Characters()
{
    static const QString characters =
        QString("abcx 0123456789   ") + "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~" + "$$::..--  ";
    return characters;
}

// Everything a person does, as steps that can be applied to either widget.
class StepMaker {
public:
    explicit StepMaker(unsigned seed) : random_(seed) {}

    Step next(int width)
    {
        const int kind = pick(0, 119);
        if (kind >= 100) {
            return inputMethodOrCall(kind - 100, width);
        }
        if (kind < 30) {
            const QString& typed = Characters();
            const QChar c = typed[pick(0, int(typed.size()) - 1)];
            return {QString("type '%1'").arg(c),
                    [c](QWidget* w) { QTest::keyClick(w, c.toLatin1()); }};
        }
        if (kind < 70) {
            static const QKeySequence::StandardKey keys[] = {
                QKeySequence::MoveToNextChar,
                QKeySequence::MoveToPreviousChar,
                QKeySequence::SelectNextChar,
                QKeySequence::SelectPreviousChar,
                QKeySequence::MoveToNextWord,
                QKeySequence::MoveToPreviousWord,
                QKeySequence::SelectNextWord,
                QKeySequence::SelectPreviousWord,
                QKeySequence::MoveToStartOfLine,
                QKeySequence::MoveToEndOfLine,
                QKeySequence::SelectStartOfLine,
                QKeySequence::SelectEndOfLine,
                QKeySequence::MoveToStartOfDocument,
                QKeySequence::MoveToEndOfDocument,
                QKeySequence::SelectStartOfDocument,
                QKeySequence::SelectEndOfDocument,
                QKeySequence::SelectAll,
                QKeySequence::Delete,
                QKeySequence::Backspace,
                QKeySequence::DeleteStartOfWord,
                QKeySequence::DeleteEndOfWord,
                QKeySequence::DeleteEndOfLine,
                QKeySequence::DeleteCompleteLine,
                QKeySequence::Undo,
                QKeySequence::Redo,
                QKeySequence::Undo,
                QKeySequence::Cut,
                QKeySequence::Copy,
                QKeySequence::Paste,
            };
            const QKeySequence::StandardKey key = keys[pick(0, int(std::size(keys)) - 1)];
            return {Describe(key), [key](QWidget* w) {
                        const QKeySequence sequence(key);
                        if (!sequence.isEmpty()) {
                            QTest::keySequence(w, sequence);
                        }
                    }};
        }
        if (kind < 82) {
            struct Key {
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
                const char* name;
            };
            static const Key keys[] = {
                {Qt::Key_Left, Qt::NoModifier, "Left"},
                {Qt::Key_Right, Qt::NoModifier, "Right"},
                {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
                {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
                {Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"},
                {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Right"},
                {Qt::Key_Home, Qt::NoModifier, "Home"},
                {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
                {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
                {Qt::Key_Backspace, Qt::ShiftModifier, "Shift+Backspace"},
                {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
                {Qt::Key_Delete, Qt::NoModifier, "Delete"},
                {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
                {Qt::Key_Return, Qt::NoModifier, "Return"},
                {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
                {Qt::Key_Insert, Qt::ShiftModifier, "Shift+Insert"},
                {Qt::Key_Insert, Qt::ControlModifier, "Ctrl+Insert"},
                {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
                {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
                {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
                {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
                {Qt::Key_B, Qt::ControlModifier, "Ctrl+B"},
                {Qt::Key_X, Qt::AltModifier, "Alt+X"},
            };
            const Key key = keys[pick(0, int(std::size(keys)) - 1)];
            return {key.name, [key](QWidget* w) { QTest::keyClick(w, key.key, key.modifiers); }};
        }
        if (kind < 85) {
            QString clip;
            for (int n = pick(0, 3) == 0 ? 0 : pick(1, 5); n > 0; --n) {
                clip += Characters()[pick(0, int(Characters().size()) - 1)];
            }
            return {QString("clipboard holds '%1'").arg(clip),
                    [clip](QWidget*) { QGuiApplication::clipboard()->setText(clip); }};
        }
        const int x = pick(-20, width + 20);
        const int y = pick(2, 18);
        if (kind < 91) {
            const bool shift = pick(0, 2) == 0;
            return {QString("%1click at %2,%3").arg(shift ? "shift+" : "").arg(x).arg(y),
                    [x, y, shift](QWidget* w) {
                        const auto mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
                        SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, mods,
                                  {x, y});
                        SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, mods,
                                  {x, y});
                    }};
        }
        if (kind < 96) {
            const int x2 = pick(-30, width + 30);
            const int x3 = pick(-30, width + 30);
            return {QString("drag %1 -> %2 -> %3").arg(x).arg(x2).arg(x3),
                    [x, x2, x3, y](QWidget* w) {
                        SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier, {x, y});
                        for (int to : {x2, x3}) {
                            SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                                      Qt::NoModifier, {to, y});
                        }
                        SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                                  Qt::NoModifier, {x3, y});
                    }};
        }
        if (kind < 98) {
            const int clicks = pick(2, 3);
            return {
                QString("%1 click at %2,%3").arg(clicks == 2 ? "double" : "triple").arg(x).arg(y),
                [x, y, clicks](QWidget* w) {
                    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier, {x, y});
                    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier, {x, y});
                    SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier, {x, y});
                    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier, {x, y});
                    if (clicks == 3) {
                        SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier, {x + 1, y});
                        SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                                  Qt::NoModifier, {x + 1, y});
                    }
                }};
        }
        const Qt::MouseButton button = pick(0, 1) == 0 ? Qt::MiddleButton : Qt::RightButton;
        return {QString("%1 click at %2,%3")
                    .arg(button == Qt::MiddleButton ? "middle" : "right")
                    .arg(x)
                    .arg(y),
                [x, y, button](QWidget* w) {
                    SendMouse(w, QEvent::MouseButtonPress, button, button, Qt::NoModifier, {x, y});
                    SendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, Qt::NoModifier,
                              {x, y});
                }};
    }

    // Undo `count` times, then redo as often, by the keys, each a step of its own.
    static std::vector<Step> undoAndRedo(std::size_t count)
    {
        std::vector<Step> steps;
        for (const QKeySequence::StandardKey key : {QKeySequence::Undo, QKeySequence::Redo}) {
            for (std::size_t i = 0; i < count; ++i) {
                steps.push_back({Describe(key) + " at the end",
                                 [key](QWidget* w) { QTest::keySequence(w, QKeySequence(key)); }});
            }
        }
        return steps;
    }

    QString text()
    {
        const QString& letters = Characters();
        QString text;
        const int length = pick(0, 3) == 0 ? pick(0, 4) : pick(5, 40);
        for (int i = 0; i < length; ++i) {
            text += letters[pick(0, int(letters.size()) - 1)];
        }
        return text;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    // A few characters: typed ones for a commit, where the text must stay ASCII, and for a
    // preedit, which never enters the text here (no input method commits it), letters from
    // other scripts and fonts as well.
    QString characters(int most, bool preedit)
    {
        static const QString others = QString::fromUtf8("\u017E\u00FD\u0628\U0001D11E");
        QString text;
        for (int n = pick(0, most); n > 0; --n) {
            if (preedit && pick(0, 3) == 0) {
                const int at = pick(0, 3);
                text += others.mid(at, at == 3 ? 2 : 1);
            } else {
                text += Characters()[pick(0, int(Characters().size()) - 1)];
            }
        }
        return text;
    }

    InputMethodInput preeditInput()
    {
        InputMethodInput input;
        input.preedit = characters(3, true);
        input.cursor = pick(0, 4);
        input.hidden = pick(0, 3) == 0;
        return input;
    }

    // Input-method events, the field's interface called as a program calls it, the context
    // menu's actions, and double clicks while a preedit is shown.
    Step inputMethodOrCall(int kind, int width)
    {
        if (kind < 6) {
            InputMethodInput input = pick(0, 2) == 0 ? preeditInput() : InputMethodInput();
            input.commit = pick(0, 2) == 0 ? QString() : characters(2, false);
            const bool committing = !input.commit->isEmpty();
            if (pick(0, 5) == 0) {
                // Anywhere near the cursor, past the text's ends too.
                input.from = pick(-4, 3);
                input.length = pick(0, 4);
                return {input.describe(), [input](QWidget* w) { input.sendTo(w); },
                        [input, committing](const QLineEdit& edit) {
                            return ReachesPastTheText(edit, committing, input.from, input.length);
                        }};
            }
            // Within the text, as an input method replaces: from a part of the characters
            // before the cursor, or after it, a part of what follows, once the selection that
            // any input takes away is gone.
            const int before = pick(0, 4);
            const int after = pick(0, 4);
            const int part = pick(0, 4);
            return {input.describe() + QString(" (from %1/4 before, %2/4 after, %3/4 of the rest)")
                                           .arg(before)
                                           .arg(after)
                                           .arg(part),
                    [input, before, after, part](QWidget* w) mutable {
                        const FieldState field = FieldState::of(w);
                        const int cursor = field.selected ? field.selectionStart : field.cursor;
                        const int size = field.size - field.selected;
                        const int start = before > 0 ? cursor - cursor * before / 4
                                                     : cursor + (size - cursor) * after / 4;
                        input.from = start - cursor;
                        input.length = (size - start) * part / 4;
                        input.sendTo(w);
                    }};
        }
        if (kind < 10) {
            const InputMethodInput input = pick(0, 3) == 0 ? InputMethodInput() : preeditInput();
            return {input.describe(), [input](QWidget* w) { input.sendTo(w); }};
        }
        if (kind < 12) {
            // An undo of clear() puts QLineEdit's cursor back inside its selection, where the
            // editor's stands at its end.
            return {"clear()",
                    [](QWidget* w) {
                        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                            edit->clear();
                        } else {
                            qobject_cast<LineEditor*>(w)->clear();
                        }
                    },
                    [](const QLineEdit& edit) {
                        return edit.cursorPosition() > 0 &&
                               edit.cursorPosition() < edit.text().size();
                    }};
        }
        if (kind < 14) {
            const QString inserted = characters(3, false);
            return {QString("insert('%1')").arg(inserted), [inserted](QWidget* w) {
                        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                            edit->insert(inserted);
                        } else {
                            qobject_cast<LineEditor*>(w)->insert(inserted);
                        }
                    }};
        }
        if (kind < 17) {
            // Places within the text, as parts of its length.
            const double anchor = pick(0, 8) / 8.0;
            const double cursor = pick(0, 8) / 8.0;
            const bool select = kind < 16;
            return {
                select ? QString("setSelection from %1 to %2 of the text").arg(anchor).arg(cursor)
                       : QString("setCursorPosition at %1 of the text").arg(cursor),
                [anchor, cursor, select](QWidget* w) {
                    const int n = TextLength(w);
                    const int a = int(anchor * n);
                    const int c = int(cursor * n);
                    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                        if (select) {
                            edit->setSelection(a, c - a);
                        } else {
                            edit->setCursorPosition(c);
                        }
                    } else if (select) {
                        qobject_cast<LineEditor*>(w)->setSelection(std::size_t(a), std::size_t(c));
                    } else {
                        qobject_cast<LineEditor*>(w)->setCursorPosition(std::size_t(c));
                    }
                }};
        }
        if (kind < 19) {
            static const char* const actions[] = {"Undo",  "Redo",   "Cut",       "Copy",
                                                  "Paste", "Delete", "Select All"};
            const QString action = actions[pick(0, int(std::size(actions)) - 1)];
            // After the menu's Undo or Redo QLineEdit offers no primary selection, or a stale one.
            const bool stepsHistory = action == "Undo" || action == "Redo";
            return {"menu " + action,
                    [action](QWidget* w) {
                        const std::unique_ptr<QMenu> menu = ContextMenu(w);
                        for (QAction* item : menu->actions()) {
                            if (item->text().remove('&').section('\t', 0, 0) == action &&
                                item->isEnabled()) {
                                item->trigger();
                            }
                        }
                    },
                    [stepsHistory](const QLineEdit&) {
                        return stepsHistory && QGuiApplication::clipboard()->supportsSelection();
                    }};
        }
        const InputMethodInput input = preeditInput();
        const int x = pick(-20, width + 20);
        return {input.describe() + QString(", double click at %1").arg(x), [input, x](QWidget* w) {
                    input.sendTo(w);
                    Settle(w);
                    for (const QEvent::Type type :
                         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                        const bool release = type == QEvent::MouseButtonRelease;
                        SendMouse(w, type, Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton,
                                  Qt::NoModifier, {x, 10});
                    }
                }};
    }

public:
private:
    std::mt19937 random_;
};

// What a field shows of its state, in QLineEdit's terms.
struct Seen {
    QString text;
    int cursor = 0;
    bool hasSelection = false;
    int selectionStart = -1;
    int selectionEnd = -1;
    bool undo = false;
    bool redo = false;
    QString clipboard;
    QString primary;  // the primary selection, where the platform has one
    QRect cursorRect; // where input methods are told the cursor is: the view's scrolling

    bool operator==(const Seen&) const = default;

    QString describe() const
    {
        return QString("text '%1', cursor %2, selection %3 [%4, %5), undo %6, redo %7, "
                       "clipboard '%8', primary '%9', cursor at x %10 height %11 y %12")
            .arg(text)
            .arg(cursor)
            .arg(hasSelection)
            .arg(selectionStart)
            .arg(selectionEnd)
            .arg(undo)
            .arg(redo)
            .arg(clipboard)
            .arg(primary)
            .arg(cursorRect.x())
            .arg(cursorRect.height())
            .arg(cursorRect.y());
    }
};

QString PrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

// The clipboard as each sequence starts: "1 2" to paste, no primary selection.
void ResetClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("1 2");
    if (clipboard->supportsSelection()) {
        clipboard->clear(QClipboard::Selection);
    }
}

Seen SeenIn(const QLineEdit& edit)
{
    Seen seen;
    seen.text = edit.text();
    seen.cursor = edit.cursorPosition();
    seen.hasSelection = edit.hasSelectedText();
    if (seen.hasSelection) {
        seen.selectionStart = edit.selectionStart();
        seen.selectionEnd = edit.selectionEnd();
    }
    seen.undo = edit.isUndoAvailable();
    seen.redo = edit.isRedoAvailable();
    seen.clipboard = QGuiApplication::clipboard()->text();
    seen.primary = PrimarySelection();
    seen.cursorRect = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return seen;
}

Seen SeenIn(const LineEditor& edit)
{
    Seen seen;
    seen.text = QString::fromStdString(edit.text());
    seen.cursor = int(edit.cursorPosition());
    seen.hasSelection = edit.hasSelectedText();
    if (seen.hasSelection) {
        seen.selectionStart = int(edit.selectionStart());
        seen.selectionEnd = int(edit.selectionEnd());
    }
    seen.undo = edit.isUndoAvailable();
    seen.redo = edit.isRedoAvailable();
    seen.clipboard = QGuiApplication::clipboard()->text();
    seen.primary = PrimarySelection();
    seen.cursorRect =
        static_cast<const QWidget&>(edit).inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return seen;
}

// One step of a scripted row: "type <text>" sends each character as a key press with that
// text; "Home", "End", "Left", "Right" are those keys; "Undo" and "Redo" the platform's keys.
void ApplyScripted(QWidget* widget, const QString& step)
{
    if (step.startsWith("type ")) {
        const QString text = step.mid(5);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString typed = text.mid(i, length);
            i += length - 1;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(widget, &release);
        }
    } else if (step == "Undo" || step == "Redo") {
        QTest::keySequence(widget, step == "Undo" ? QKeySequence::Undo : QKeySequence::Redo);
    } else {
        static const std::pair<const char*, Qt::Key> keys[] = {{"Home", Qt::Key_Home},
                                                               {"End", Qt::Key_End},
                                                               {"Left", Qt::Key_Left},
                                                               {"Right", Qt::Key_Right}};
        const auto* key = std::find_if(std::begin(keys), std::end(keys),
                                       [&](const auto& k) { return step == k.first; });
        QVERIFY2(key != std::end(keys), qPrintable("no such step: " + step));
        QTest::keyClick(widget, key->second);
    }
    Settle(widget);
}

// The field's state in QLineEdit's terms, for texts of any characters: positions in UTF-16,
// and where the cursor is drawn (after a preedit, when there is one).
QString Described(const QLineEdit& edit)
{
    const QRect cursorRect = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QString(
               "'%1' cursor %2 selection [%3, %4) undo %5 redo %6 primary '%7' at x %9 height %8")
        .arg(edit.text())
        .arg(edit.cursorPosition())
        .arg(edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition())
        .arg(edit.hasSelectedText() ? edit.selectionEnd() : edit.cursorPosition())
        .arg(edit.isUndoAvailable())
        .arg(edit.isRedoAvailable())
        .arg(PrimarySelection())
        .arg(cursorRect.height())
        .arg(cursorRect.x());
}

QString Described(const LineEditor& edit)
{
    const std::string text = edit.text();
    const auto units = [&](std::size_t byte) {
        return QString::fromUtf8(text.data(), qsizetype(byte)).size();
    };
    const QRect cursorRect =
        static_cast<const QWidget&>(edit).inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QString(
               "'%1' cursor %2 selection [%3, %4) undo %5 redo %6 primary '%7' at x %9 height %8")
        .arg(QString::fromStdString(text))
        .arg(units(edit.cursorPosition()))
        .arg(units(edit.selectionStart()))
        .arg(units(edit.selectionEnd()))
        .arg(edit.isUndoAvailable())
        .arg(edit.isRedoAvailable())
        .arg(PrimarySelection())
        .arg(cursorRect.height())
        .arg(cursorRect.x());
}

// One step of a row of known differences, on either widget. Besides ApplyScripted's steps:
// "key <sequence>" (QKeySequence's portable form), "keypad <modifiers> <digit>", "setText <t>",
// "setCursorPosition <n>" (UTF-16), "clear", "preedit <t>" (with no attributes),
// "click" (at the field's left end), "double click" (on its first character), "triple click", "menu
// <action>" (the context menu's action of that text, triggered), "right to left" (the widget's
// layout direction); "im ..." (InputMethodInput), "click at <x>", "shift click at <x>", "double
// click at <x>", "drag <x> -> <x>", "setSelection <start> <length>" (QLineEdit's, in UTF-16),
// "insert <t>".
template <typename Field>
void ApplyKnown(Field* field, const QString& step)
{
    const QString argument = step.section(' ', 1);
    if (step.startsWith("key ")) {
        QTest::keySequence(field, QKeySequence(argument));
    } else if (step.startsWith("keypad ")) {
        const QString digit = step.section(' ', 2);
        const Qt::KeyboardModifiers modifiers =
            QKeySequence(step.section(' ', 1, 1) + "+A")[0].keyboardModifiers();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.toInt(), modifiers | Qt::KeypadModifier,
                        digit);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + digit.toInt(),
                          modifiers | Qt::KeypadModifier, digit);
        QApplication::sendEvent(field, &release);
    } else if (step.startsWith("setText ")) {
        if constexpr (std::is_same_v<Field, QLineEdit>) {
            field->setText(argument);
        } else {
            field->setText(argument.toStdString());
        }
    } else if (step.startsWith("setCursorPosition ")) {
        if constexpr (std::is_same_v<Field, QLineEdit>) {
            field->setCursorPosition(argument.toInt());
        } else {
            // A place past the end stays past it, by as many bytes as QLineEdit's units.
            const QString text = QString::fromStdString(field->text());
            const int units = argument.toInt();
            field->setCursorPosition(std::size_t(text.left(units).toUtf8().size()) +
                                     std::size_t(std::max<qsizetype>(0, units - text.size())));
        }
    } else if (step.startsWith("setSelection ")) {
        const int start = step.section(' ', 1, 1).toInt();
        const int length = step.section(' ', 2, 2).toInt();
        if constexpr (std::is_same_v<Field, QLineEdit>) {
            field->setSelection(start, length);
        } else {
            const QString text = QString::fromStdString(field->text());
            const auto bytes = [&](int units) {
                return std::size_t(
                    text.left(std::clamp(units, 0, int(text.size()))).toUtf8().size());
            };
            field->setSelection(bytes(start), bytes(start + length));
        }
    } else if (step.startsWith("insert ")) {
        field->insert(argument);
    } else if (const std::optional<InputMethodInput> input = InputMethodInput::parse(step)) {
        input->sendTo(field);
    } else if (step.startsWith("click at ") || step.startsWith("shift click at ") ||
               step.startsWith("double click at ")) {
        const QPoint at(step.section(' ', -1).toInt(), 10);
        const auto modifiers = step.startsWith("shift") ? Qt::ShiftModifier : Qt::NoModifier;
        const int presses = step.startsWith("double") ? 2 : 1;
        for (int press = 0; press < presses; ++press) {
            SendMouse(field, press == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                      Qt::LeftButton, Qt::LeftButton, modifiers, at);
            SendMouse(field, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, modifiers,
                      at);
        }
    } else if (step.startsWith("drag ")) {
        const int from = step.section(' ', 1, 1).toInt();
        const int to = step.section(' ', 3, 3).toInt();
        SendMouse(field, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                  {from, 10});
        SendMouse(field, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {to, 10});
        SendMouse(field, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                  {to, 10});
    } else if (step == "clear") {
        field->clear();
    } else if (step.startsWith("preedit ")) {
        QInputMethodEvent event(argument, {});
        QApplication::sendEvent(field, &event);
    } else if (step == "click" || step == "double click" || step == "triple click") {
        // At the field's left end, on its first character, a little further in.
        const QPoint at(step == "click" ? 2 : step == "double click" ? 4 : 10, 10);
        const int presses = step == "click" ? 1 : step == "double click" ? 2 : 3;
        for (int press = 0; press < presses; ++press) {
            SendMouse(field, press == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
            SendMouse(field, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier, at);
        }
    } else if (step.startsWith("menu ")) {
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        for (QAction* action : menu->actions()) {
            if (action->text().remove('&').section('\t', 0, 0) == argument) {
                action->trigger();
            }
        }
    } else if (step == "right to left") {
        field->setLayoutDirection(Qt::RightToLeft);
    } else {
        ApplyScripted(field, step);
        return;
    }
    Settle(field);
}

} // namespace

class LineEditorDiffTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeHintsMatchQLineEdit_data();
    void sizeHintsMatchQLineEdit();
    void looksLikeQLineEdit_data();
    void looksLikeQLineEdit();
    void focusChangesSelectAsQLineEdit_data();
    void focusChangesSelectAsQLineEdit();
    void contextMenuMatchesQLineEdit_data();
    void contextMenuMatchesQLineEdit();
    void scriptedStepsAgreeWithQLineEdit_data();
    void scriptedStepsAgreeWithQLineEdit();
    void knownDifferencesAgreeWithQLineEdit_data();
    void knownDifferencesAgreeWithQLineEdit();
    void documentedDifferencesFromQLineEdit_data();
    void documentedDifferencesFromQLineEdit();
    void undoFromTheMenuOffersTheRestoredSelection();
    void randomStepsAgreeWithQLineEdit_data();
    void randomStepsAgreeWithQLineEdit();

private:
    void makeWidgets();
    void prepare(const QString& text, const QFont& font, int width);

    std::unique_ptr<QLineEdit> peer_;
    std::unique_ptr<LineEditor> editor_;
    std::string mirror_; // the editor's text as its textChanged signals tell it, with the bytes
                         // each says it removed checked against it
};

void LineEditorDiffTest::init()
{
    makeWidgets();
}

void LineEditorDiffTest::makeWidgets()
{
    peer_ = std::make_unique<QLineEdit>();
    editor_ = std::make_unique<LineEditor>();
    mirror_.clear();
    connect(editor_.get(), &LineEditor::textChanged, this,
            [this](std::size_t position, std::string_view removed, std::size_t added) {
                if (std::string_view(mirror_).substr(position, removed.size()) != removed) {
                    mirror_ = "(a change told of removed bytes that were not there)";
                    return;
                }
                mirror_.replace(position, removed.size(), editor_->text().substr(position, added));
            });
    for (QWidget* w : {static_cast<QWidget*>(peer_.get()), static_cast<QWidget*>(editor_.get())}) {
        w->setFocusPolicy(Qt::NoFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
}

void LineEditorDiffTest::cleanup()
{
    peer_.reset();
    editor_.reset();
}

void LineEditorDiffTest::prepare(const QString& text, const QFont& font, int width)
{
    peer_->setFont(font);
    editor_->setFont(font);
    peer_->setFixedSize(width, 21);
    editor_->setFixedSize(width, 21);
    peer_->setText(text);
    editor_->setText(text.toStdString());
    peer_->show();
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(peer_.get()));
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
    Settle(peer_.get());
    Settle(editor_.get());
}

void LineEditorDiffTest::sizeHintsMatchQLineEdit_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("application font") << QApplication::font();
    QFont small = QApplication::font();
    small.setPixelSize(11);
    QTest::newRow("eleven pixel font") << small;
    QFont large = QApplication::font();
    large.setPointSize(20);
    QTest::newRow("twenty point font") << large;
    QFont mono("monospace");
    mono.setPointSize(9);
    QTest::newRow("monospace font") << mono;
}

void LineEditorDiffTest::sizeHintsMatchQLineEdit()
{
    QFETCH(QFont, font);
    peer_->setFont(font);
    editor_->setFont(font);
    QCOMPARE(editor_->sizeHint(), peer_->sizeHint());
    QCOMPARE(editor_->minimumSizeHint(), peer_->minimumSizeHint());
    QCOMPARE(editor_->sizePolicy(), peer_->sizePolicy());
}

void LineEditorDiffTest::looksLikeQLineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("short tree text") << "1 2 2 0 3 0" << 0 << 0;
    QTest::newRow("selection in the middle") << "1 2 2 0 3 0" << 2 << 7;
    QTest::newRow("long text scrolled to its end")
        << "10 2 20 0 30 1 40 0 50 3 60 0 70 0 80 0" << 0 << 0;
    QTest::newRow("long text with its start selected")
        << "10 2 20 0 30 1 40 0 50 3 60 0 70 0 80 0" << 12 << 0;
}

void LineEditorDiffTest::looksLikeQLineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    prepare(text, QApplication::font(), 121);
    if (selectFrom != selectTo) {
        peer_->setSelection(selectFrom, selectTo - selectFrom);
        editor_->setSelection(std::size_t(selectFrom), std::size_t(selectTo));
    }
    const QImage expected = peer_->grab().toImage();
    const QImage actual = editor_->grab().toImage();
    if (actual != expected) {
        // Both pictures are kept for a look at the difference.
        const QString stem = QDir::tempPath() + "/line_editor_diff-" + QTest::currentDataTag();
        expected.save(stem + "-qlineedit.png");
        actual.save(stem + "-editor.png");
    }
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual, expected);
}

void LineEditorDiffTest::focusChangesSelectAsQLineEdit_data()
{
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("in");
    QTest::newRow("tab in selects all") << 3 << 3 << int(Qt::TabFocusReason) << true;
    QTest::newRow("backtab in selects all") << 3 << 3 << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("shortcut in selects all") << 3 << 3 << int(Qt::ShortcutFocusReason) << true;
    QTest::newRow("tab in keeps a selection") << 1 << 3 << int(Qt::TabFocusReason) << true;
    QTest::newRow("click in keeps the cursor") << 3 << 3 << int(Qt::MouseFocusReason) << true;
    QTest::newRow("window activation keeps the cursor")
        << 3 << 3 << int(Qt::ActiveWindowFocusReason) << true;
    QTest::newRow("tab out deselects") << 1 << 3 << int(Qt::TabFocusReason) << false;
    QTest::newRow("click elsewhere deselects") << 1 << 3 << int(Qt::MouseFocusReason) << false;
    QTest::newRow("other window keeps the selection")
        << 1 << 3 << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("popup keeps the selection") << 1 << 3 << int(Qt::PopupFocusReason) << false;
}

void LineEditorDiffTest::focusChangesSelectAsQLineEdit()
{
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(int, reason);
    QFETCH(bool, in);
    prepare("1 2 2 0", QApplication::font(), 121);
    if (selectFrom != selectTo) {
        peer_->setSelection(selectFrom, selectTo - selectFrom);
        editor_->setSelection(std::size_t(selectFrom), std::size_t(selectTo));
    } else {
        peer_->setCursorPosition(selectFrom);
        editor_->setCursorPosition(std::size_t(selectFrom));
    }
    for (QWidget* w : {static_cast<QWidget*>(peer_.get()), static_cast<QWidget*>(editor_.get())}) {
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(w, &event);
    }
    QCOMPARE(SeenIn(*editor_).describe(), SeenIn(*peer_).describe());
}

void LineEditorDiffTest::contextMenuMatchesQLineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("empty field, empty clipboard") << "" << 0 << 0 << false << "";
    QTest::newRow("text, nothing selected") << "1 2 2 0" << 0 << 0 << false << "5 0";
    QTest::newRow("part selected") << "1 2 2 0" << 1 << 3 << false << "5 0";
    QTest::newRow("all selected") << "1 2 2 0" << 0 << 7 << false << "";
    QTest::newRow("after typing") << "1 2" << 0 << 0 << true << "5 0";
}

void LineEditorDiffTest::contextMenuMatchesQLineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(bool, typed);
    QFETCH(QString, clipboard);
    prepare(text, QApplication::font(), 121);
    if (typed) {
        QTest::keyClick(peer_.get(), 'x');
        QTest::keyClick(editor_.get(), 'x');
    }
    if (selectFrom != selectTo) {
        peer_->setSelection(selectFrom, selectTo - selectFrom);
        editor_->setSelection(std::size_t(selectFrom), std::size_t(selectTo));
    }
    QGuiApplication::clipboard()->setText(clipboard);
    const std::unique_ptr<QMenu> expected(peer_->createStandardContextMenu());
    const std::unique_ptr<QMenu> actual(editor_->createStandardContextMenu());
    const QList<QAction*> want = expected->actions();
    const QList<QAction*> got = actual->actions();
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        QCOMPARE(got[i]->text(), want[i]->text());
        QCOMPARE(got[i]->isSeparator(), want[i]->isSeparator());
        QCOMPARE(got[i]->isEnabled(), want[i]->isEnabled());
    }
}

void LineEditorDiffTest::scriptedStepsAgreeWithQLineEdit_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor"); // in UTF-16 units, as QLineEdit counts
    // QLineEdit puts its cursor between the halves of a surrogate pair where the editor
    // cannot: it stays on the character's far side, and that row is the editor's alone.
    QTest::addColumn<bool>("peerToo");

    // A redo puts the cursor where the next, undone group noted it: one unit after the place
    // of its first typed character, counted in the text as it is after the redo.
    QTest::newRow("typing after a redo lands between two-byte letters")
        << QStringList{"type \u017E\u017E", "Home", "type a", "Undo", "Undo", "Redo", "type b"}
        << QString("\u017Eb\u017E") << 2 << true;
    QTest::newRow("redo before a two-byte letter typed at the start")
        << QStringList{"type ab", "Home", "type \u017E", "Undo", "Undo", "Redo"} << QString("ab")
        << 1 << true;
    QTest::newRow("redo before a four-byte character typed at the start")
        << QStringList{"type \U0001F600a", "Home", "type b", "Undo", "Undo", "Redo", "type c"}
        << QString("\U0001F600ca") << 3 << false;
}

void LineEditorDiffTest::scriptedStepsAgreeWithQLineEdit()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, peerToo);

    prepare(QString(), QApplication::font(), 121);
    if (peerToo) {
        for (const QString& step : steps) {
            ApplyScripted(peer_.get(), step);
        }
        QVERIFY2(peer_->text() == text && peer_->cursorPosition() == cursor,
                 qPrintable(QString("QLineEdit disagrees with the row: '%1', cursor %2")
                                .arg(peer_->text())
                                .arg(peer_->cursorPosition())));
    }
    for (const QString& step : steps) {
        ApplyScripted(editor_.get(), step);
        QCOMPARE(QString::fromStdString(editor_->brokenInvariant()), QString());
    }
    const std::string bytes = editor_->text();
    QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), text.toUtf8());
    const QString before = QString::fromUtf8(bytes.data(), qsizetype(editor_->cursorPosition()));
    QCOMPARE(before.size(), qsizetype(cursor));
    QCOMPARE(mirror_, bytes);
}

void LineEditorDiffTest::knownDifferencesAgreeWithQLineEdit_data()
{
    QTest::addColumn<QString>("bindings"); // "x11" or "windows" where only those show it
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text"); // QLineEdit's, after the steps
    QTest::addColumn<int>("cursor");   // in UTF-16 units

    QTest::newRow("moving right collapses a selection to its end")
        << "x11" << QStringList{"type abc", "key Shift+Left", "key Shift+Left", "Right"} << "abc"
        << 3;
    QTest::newRow("moving left collapses a selection to its start")
        << "x11" << QStringList{"type abc", "Home", "key Shift+Right", "key Shift+Right", "Left"}
        << "abc" << 0;
    QTest::newRow("moving right over a selection moves from the cursor")
        << "windows" << QStringList{"type abc", "key Shift+Left", "key Shift+Left", "Right"}
        << "abc" << 2;
    QTest::newRow("ctrl+shift+backspace deletes a word back")
        << "" << QStringList{"type ab cd", "key Ctrl+Shift+Backspace"} << "ab " << 3;
    QTest::newRow("ctrl+alt+backspace deletes a word back")
        << "" << QStringList{"type ab cd", "key Ctrl+Alt+Backspace"} << "ab " << 3;
    QTest::newRow("meta+backspace deletes a character")
        << "" << QStringList{"type ab cd", "key Meta+Backspace"} << "ab c" << 4;
    QTest::newRow("alt+backspace deletes a character")
        << "x11" << QStringList{"type ab cd", "key Alt+Backspace"} << "ab c" << 4;
    QTest::newRow("ctrl and a keypad digit types the digit")
        << "" << QStringList{"type ab", "keypad Ctrl 1"} << "ab1" << 3;
    QTest::newRow("ctrl+k at the end drops the selection")
        << "x11" << QStringList{"type ab", "key Ctrl+A", "key Ctrl+K"} << "ab" << 2;
    QTest::newRow("ctrl+k from inside a selection deletes to the end")
        << "x11" << QStringList{"type abcd", "Left", "Left", "key Shift+Left", "key Ctrl+K"} << "a"
        << 1;
    QTest::newRow("a preedit replaces the selection")
        << "" << QStringList{"setText \u0159", "key Ctrl+A", "preedit  "} << "" << 0;
    QTest::newRow("a commit with a replacement replaces the selection first")
        << "" << QStringList{"setText \U0001F44D", "key Ctrl+A", "im commit '\u0161' -2 0"}
        << "\u0161" << 1;
    QTest::newRow("an empty commit replacing before the cursor leaves the cursor after it")
        << "" << QStringList{"setText abc", "im commit '' -3 1"} << "bc" << 2;
    QTest::newRow("an empty commit replacing the character before the cursor")
        << "" << QStringList{"setText abc", "im commit '' -1 1"} << "ab" << 2;
    QTest::newRow("a commit replacing after the cursor leaves the cursor after it")
        << "" << QStringList{"setText abc", "Home", "im commit 'x' 1 1"} << "axc" << 2;
    QTest::newRow("a commit with a replacement reaching before the start of the text")
        << "" << QStringList{"setText abc", "Home", "Right", "im commit 'x' -3 2"} << "xc" << 1;
    QTest::newRow("a triple click with no input method drops the preedit")
        << "" << QStringList{"type 12", "preedit -", "triple click"} << "12" << 2;
    QTest::newRow("setting the cursor separates typing for undo")
        << "" << QStringList{"type 6", "setCursorPosition 0", "type x", "Undo"} << "6" << 0;
    QTest::newRow("left over a carriage return and line feed steps one")
        << "" << QStringList{"setText \r\n", "Left"} << "\r\n"
        << 1;
    QTest::newRow("left over a line feed with a combining mark steps over both")
        << "" << QStringList{"setText \n\u0308", "Left"} << "\n\u0308" << 0;
    QTest::newRow("a word move stops after a control character as after a space")
        << ""
        << QStringList{"setText a\x01"
                       "b c",
                       "Home", "key Ctrl+Right"}
        << "a\x01"
           "b c"
        << 2;
    QTest::newRow("delete before a carriage return and line feed takes the carriage return")
        << "" << QStringList{"setText 1\r\n2", "Home", "Right", "key Delete"} << "1\n2" << 1;
    QTest::newRow("a word move back stops before a run of control characters")
        << ""
        << QStringList{"setText ab\x02\x03"
                       "cd",
                       "key Ctrl+Left"}
        << "ab\x02\x03"
           "cd"
        << 4;
    QTest::newRow("a double click selects a word up to a control character")
        << ""
        << QStringList{"setText ab\x01"
                       "cd",
                       "Home", "double click"}
        << "ab\x01"
           "cd"
        << 3;
    QTest::newRow("undo of clear puts the cursor back where it stood")
        << "" << QStringList{"type 9", "Left", "clear", "Undo"} << "9" << 0;
    QTest::newRow("undo of clear with the cursor at the end")
        << "" << QStringList{"type 9", "clear", "Undo"} << "9" << 1;
    QTest::newRow("a click with no input method drops the preedit")
        << "" << QStringList{"type 12", "preedit -", "click"} << "12" << 0;
    QTest::newRow("a key that moves the cursor drops the preedit")
        << "" << QStringList{"type 12", "preedit -", "Left"} << "12" << 1;
    // The direction comes from the text's first strong character, whatever the widget's.
    const QString beh = QString::fromUtf8("\u0628\u0628"); // two Arabic letters
    QTest::newRow("right moves back in a right-to-left text")
        << "" << QStringList{"setText " + beh, "Home", "Right"} << beh << 0;
    QTest::newRow("left moves on in a right-to-left text")
        << "" << QStringList{"setText " + beh, "Home", "Left"} << beh << 1;
    QTest::newRow("digits before right-to-left letters leave the text right to left")
        << "" << QStringList{"setText 12 " + beh, "Home", "Right"} << "12 " + beh << 0;
    QTest::newRow("word moves swap in a right-to-left text")
        << "" << QStringList{"setText " + beh + " " + beh, "Home", "key Ctrl+Left"}
        << beh + " " + beh << 3;
    QTest::newRow("a click left of a right-to-left text puts the cursor at its end")
        << "" << QStringList{"setText " + beh, "Home", "click"} << beh << 2;
    QTest::newRow("a right-to-left text too long for the field scrolls from the right")
        << "" << QStringList{"setText " + beh.repeated(30), "Home", "Left", "End"}
        << beh.repeated(30) << 60;
    QTest::newRow("a right-to-left widget lays a left-to-right text out from the left")
        << "" << QStringList{"right to left", "setText ab", "Home", "Right"} << "ab" << 1;
    QTest::newRow("a right-to-left widget types a left-to-right text from the left")
        << "" << QStringList{"right to left", "type a b", "Left"} << "a b" << 2;
    QTest::newRow("a right-to-left widget with a right-to-left text")
        << "" << QStringList{"right to left", "setText " + beh, "Home", "Right", "Left"} << beh
        << 1;
    // An input method's removal is undone as QLineEdit's is: the removed text selected again,
    // with the cursor at the start of the range.
    QTest::newRow("undo of an input method's removal selects it from its start")
        << "" << QStringList{"setText abc", "im commit '' -1 1", "Undo"} << "abc" << 2;
    QTest::newRow("undo of an input method's replacement after the cursor")
        << "" << QStringList{"setText abc", "Home", "im commit 'x' 1 1", "Undo"} << "abc" << 1;
    QTest::newRow("undo of an input method's removal from the context menu")
        << "windows" << QStringList{"setText abc", "im commit '' -2 2", "menu Undo"} << "abc" << 1;
    QTest::newRow("undo of an input method's removal by alt+backspace")
        << "windows" << QStringList{"setText abc", "im commit '' -1 1", "key Alt+Backspace"}
        << "abc" << 2;
    QTest::newRow("clear of an empty text ends the group before it")
        << "" << QStringList{"type 7", "double click at 23", "key Del", "clear", "insert a", "Undo"}
        << "" << 0;
    QTest::newRow("a preedit after a two-byte letter")
        << "" << QStringList{"type \u00fd", "im preedit '.' 2"} << "\u00fd" << 1;
    QTest::newRow("a right-to-left preedit and a cursor position past the text")
        << ""
        << QStringList{"right to left", "im preedit '\u0628(\u05DC' 2", "setCursorPosition 10"}
        << "" << 0;
    QTest::newRow("a double click on a preedit after a commit")
        << "" << QStringList{"im commit '1' 0 0 preedit 'xn' 2", "double click at 30"} << "1" << 1;
    QTest::newRow("a double click on a preedit after typing")
        << "" << QStringList{"im preedit '\u016F' 3 hidden", "type !", "double click at 149"} << "!"
        << 1;
    QTest::newRow("a click on a preedit in a fallback font")
        << "" << QStringList{"im commit '' 0 0 preedit '\U0001D11E\U0001D11E' 4", "click at 90"}
        << "" << 0;
    QTest::newRow("a drag from a preedit at the end ends it")
        << "" << QStringList{"setText ab", "im preedit 'xyz' 3", "drag 30 -> 2"} << "ab" << 2;
    QTest::newRow("a drag from a preedit at the start selects")
        << "" << QStringList{"setText abcd", "Home", "im preedit 'xyz' 3", "drag 4 -> 60"} << "abcd"
        << 4;
}

// Each row: both fields play the steps, and after each one show the same text, cursor,
// selection, undo state and primary selection; the row's text and cursor are QLineEdit's.
void LineEditorDiffTest::knownDifferencesAgreeWithQLineEdit()
{
    QFETCH(QString, bindings);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    const bool x11 = QGuiApplication::platformName() == "xcb";
    if ((bindings == "x11" && !x11) || (bindings == "windows" && x11)) {
        QSKIP(qPrintable("a row for the " + bindings + " key bindings"));
    }
    // Control characters are drawn wider than QLineEdit's spaces: no cursor places then.
    const bool pictures =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    const auto shown = [pictures](const QString& described) {
        return pictures ? described.section(" at x ", 0, 0) : described;
    };
    prepare(QString(), QApplication::font(), 121);
    ResetClipboard();
    QStringList expected;
    for (const QString& step : steps) {
        ApplyKnown(peer_.get(), step);
        expected << shown(Described(*peer_));
    }
    ResetClipboard();
    QStringList done;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        done << steps[i];
        ApplyKnown(editor_.get(), steps[i]);
        QCOMPARE(shown(Described(*editor_)) + " after " + done.join(", "),
                 expected[i] + " after " + done.join(", "));
        QCOMPARE(QString::fromStdString(editor_->brokenInvariant()), QString());
    }
    QCOMPARE(peer_->text(), text);
    QCOMPARE(peer_->cursorPosition(), cursor);
    QCOMPARE(QString::fromStdString(mirror_), text);
}

void LineEditorDiffTest::documentedDifferencesFromQLineEdit_data()
{
    // Each as docs/fields.md's "Where the fields differ" tells it: what the editor shows after the
    // steps, and what QLineEdit does instead, both as "'text' cursor c selection [a, b)" in
    // UTF-16 units. Where the two agree, they differ in where the cursor is drawn.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("qlineedit");

    QTest::newRow("undo of an input method's removal reaching past the text")
        << QStringList{"type A", "im commit '' -1 2", "Undo"} << "'A' cursor 0 selection [0, 1)"
        << "'' cursor 0 selection [0, 0)";
    QTest::newRow("undo of an input method's removal in a right-to-left widget")
        << QStringList{"right to left", "setText @", "im commit '' -2 3", "Undo"}
        << "'@' cursor 0 selection [0, 1)"
        << "'@' cursor 0 selection [0, 3)";
    QTest::newRow("a commit after an out-of-range selection")
        << QStringList{"im commit ' ' 0 0", "setSelection 5 -5", "im commit '\u3000' 1 1"}
        << "'\u3000' cursor 1 selection [1, 1)"
        << "'  \u3000' cursor 3 selection [2, 3)";
    QTest::newRow("a commit starting past the end goes in at the end")
        << QStringList{"type ab", "im commit 'x' 3 0"} << "'abx' cursor 3 selection [3, 3)"
        << "'ab   x' cursor 6 selection [6, 6)";
    QTest::newRow("a commit replacing past the text after a double click")
        << QStringList{"type  ", "double click at 113", "im commit '\u00a0' -1 1"}
        << "'\u00a0' cursor 1 selection [1, 1)"
        << "'\u00a0' cursor 1 selection [0, 1)";
    QTest::newRow("an empty commit replacing past the end")
        << QStringList{"setText sQk", "Home", "im commit '' 2 3"}
        << "'sQ' cursor 0 selection [0, 0)"
        << "'sQk' cursor 0 selection [2, 5)";
    QTest::newRow("clear of an empty text, then typing and a preedit undone")
        << QStringList{"type x", "click at 4", "shift click at 90",       "key Del",
                       "clear",  "type z",     "im preedit 'n' 1 hidden", "Undo"}
        << "'' cursor 0 selection [0, 0)"
        << "'' cursor 0 selection [0, 0)";
    QTest::newRow("a preedit after a backspace")
        << QStringList{"type  ", "im preedit 'z' 1", "key Backspace"}
        << "'' cursor 0 selection [0, 0)"
        << "'' cursor 0 selection [0, 0)";
    QTest::newRow("a click right of a preedit amid the text")
        << QStringList{"setText abcdef", "Home", "Right", "im preedit 'xyz' 3", "click at 40"}
        << "'abcdef' cursor 2 selection [2, 2)"
        << "'abcdef' cursor 5 selection [5, 5)";
    QTest::newRow("right beside a preedit outside the basic multilingual plane")
        << QStringList{"setText abc", "Home", "im preedit '\U0001D11E' 2", "Right"}
        << "'abc' cursor 1 selection [1, 1)"
        << "'abc' cursor 2 selection [2, 2)";
    QTest::newRow("a word move while a preedit is shown")
        << QStringList{"setText ab cd", "Home", "im preedit 'x.y' 3", "key Ctrl+Right"}
        << "'ab cd' cursor 3 selection [3, 3)"
        << "'ab cd' cursor 1 selection [1, 1)";
}

void LineEditorDiffTest::documentedDifferencesFromQLineEdit()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, editor);
    QFETCH(QString, qlineedit);
    prepare(QString(), QApplication::font(), 121);
    ResetClipboard();
    for (const QString& step : steps) {
        ApplyKnown(peer_.get(), step);
    }
    ResetClipboard();
    for (const QString& step : steps) {
        ApplyKnown(editor_.get(), step);
        QCOMPARE(QString::fromStdString(editor_->brokenInvariant()), QString());
    }
    const auto state = [](const QString& described) { return described.section(" undo ", 0, 0); };
    QCOMPARE(state(Described(*editor_)), editor);
    QCOMPARE(state(Described(*peer_)), qlineedit);
    QCOMPARE(QString::fromStdString(mirror_), QString::fromStdString(editor_->text()));
    if (editor == qlineedit) {
        QVERIFY(Described(*editor_).section(" at x ", 1) != Described(*peer_).section(" at x ", 1));
    }
}

// Undo and Redo offer the selection they restore as the primary selection, from the context
// menu as from the keys. QLineEdit offers it after the keys only, and after the menu's Undo
// keeps offering the text selected before it, which the field no longer shows.
void LineEditorDiffTest::undoFromTheMenuOffersTheRestoredSelection()
{
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        QSKIP("this platform has no primary selection (the X11 run has one)");
    }
    const QStringList steps{"setText 1 2 3",   "Home",       "key Shift+Right", "key Shift+Right",
                            "key Shift+Right", "key Delete", "key Shift+Right", "menu Undo"};
    prepare(QString(), QApplication::font(), 121);
    ResetClipboard();
    for (const QString& step : steps) {
        ApplyKnown(peer_.get(), step);
    }
    QCOMPARE(peer_->selectedText(), QString("1 2"));
    QCOMPARE(PrimarySelection(), QString(" ")); // QLineEdit: what was selected before the undo
    ResetClipboard();
    for (const QString& step : steps) {
        ApplyKnown(editor_.get(), step);
    }
    QCOMPARE(QString::fromStdString(editor_->selectedText()), QString("1 2"));
    QCOMPARE(PrimarySelection(), QString("1 2"));
    ApplyKnown(editor_.get(), "menu Redo");
    QCOMPARE(PrimarySelection(), QString("1 2")); // nothing selected after the redo: kept
    ApplyKnown(editor_.get(), "key Shift+Right");
    ApplyKnown(editor_.get(), "menu Undo");
    QCOMPARE(QString::fromStdString(editor_->selectedText()), QString("1 2"));
    QCOMPARE(PrimarySelection(), QString("1 2"));
}

void LineEditorDiffTest::randomStepsAgreeWithQLineEdit_data()
{
    QTest::addColumn<int>("firstSeed");
    QTest::addColumn<int>("width");
    QTest::newRow("form's field width") << 1 << 121;
    QTest::newRow("narrow field") << 100'001 << 60;
    QTest::newRow("wide field") << 200'001 << 300;
}

void LineEditorDiffTest::randomStepsAgreeWithQLineEdit()
{
    QFETCH(int, firstSeed);
    QFETCH(int, width);
    // On X11 every paint goes to the server and back, three times slower: fewer sequences
    // there, where they are about the X11 key bindings and the primary selection.
    // LINE_EDITOR_DIFF_SEQUENCES=n runs n sequences a row instead, and
    // LINE_EDITOR_DIFF_SEED_OFFSET=k starts each row's seeds k further on, for longer runs.
    bool many = false;
    const int sequences = qEnvironmentVariableIntValue("LINE_EDITOR_DIFF_SEQUENCES", &many);
    const int kSequences = many ? sequences : QGuiApplication::platformName() == "xcb" ? 60 : 150;
    const int offset = qEnvironmentVariableIntValue("LINE_EDITOR_DIFF_SEED_OFFSET");
    constexpr int kMostSteps = 60;
    // LINE_EDITOR_DIFF_SEED=n runs only the sequence of that seed, as a failure names it.
    bool ok = false;
    const int onlySeed = qEnvironmentVariableIntValue("LINE_EDITOR_DIFF_SEED", &ok);
    int played = 0;
    int endedEarly = 0; // where docs/fields.md says QLineEdit goes its own way
    int stepsCompared = 0;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        const auto seed = static_cast<unsigned>(firstSeed + offset + sequence);
        if (ok && int(seed) != onlySeed) {
            continue;
        }
        makeWidgets(); // nothing carries over from the sequence before
        StepMaker maker(seed);
        const QString start = maker.text();
        std::vector<Step> steps(static_cast<std::size_t>(maker.pick(1, kMostSteps)));
        for (Step& step : steps) {
            step = maker.next(width);
        }
        // Each ends by undoing and redoing what it can, as one who looks back over the edits.
        for (Step& step : StepMaker::undoAndRedo(std::min<std::size_t>(steps.size(), 12))) {
            steps.push_back(std::move(step));
        }
        prepare(start, QApplication::font(), width);

        ResetClipboard();
        std::vector<Seen> expected;
        bool early = false;
        for (const Step& step : steps) {
            if (step.peerFault && step.peerFault(*peer_)) {
                early = true;
                break;
            }
            step.apply(peer_.get());
            Settle(peer_.get());
            const Seen seen = SeenIn(*peer_);
            if ((seen.hasSelection &&
                 (seen.selectionStart < 0 || seen.selectionEnd > seen.text.size())) ||
                seen.cursor > seen.text.size()) {
                // QLineEdit's redo can leave a selection that starts at -1 (it restores the
                // marks its removal steps stored) or the cursor past the end of the text (where
                // a later, longer text had it), and a replacement or a click past its text a
                // selection or cursor beyond it; what follows is not worth matching, so the
                // sequence ends here.
                early = true;
                break;
            }
            expected.push_back(seen);
        }

        ResetClipboard();
        QStringList done;
        // Where the preedit stood when the input method last spoke: while it stays, QLineEdit
        // shows it there, however the text changes under it (a documented difference).
        std::string composedText;
        std::size_t composedCursor = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // While a preedit is shown, QLineEdit finds the place of a click, and the ends of
            // words and characters, in its text with the preedit in it as though the preedit
            // were its text: a click beside a preedit amid the text, or a word move, lands
            // elsewhere.
            const QString& name = steps[i].name;
            const bool composing = !editor_->preeditText().isEmpty() ||
                                   (name.startsWith("im preedit") && name.contains("click"));
            const bool pointing = name.contains("click") || name.startsWith("drag");
            const bool byWord = name.contains("Word") || name.startsWith("Ctrl+Left") ||
                                name.startsWith("Ctrl+Right") ||
                                name.startsWith("Ctrl+Shift+Right") ||
                                name.startsWith("Ctrl+Backspace") || name.startsWith("Ctrl+Delete");
            // So does a character move or Delete, where the preedit's characters are not one
            // unit each.
            const QString preedit = editor_->preeditText();
            const bool wide = std::any_of(preedit.begin(), preedit.end(),
                                          [](QChar c) { return c.unicode() > 0x7F; });
            const bool byCharacter = name.contains("Char") || name == "Left" || name == "Right" ||
                                     name == "Shift+Left" || name == "Shift+Right" ||
                                     name.contains("Delete");
            if (composing && ((pointing && editor_->cursorPosition() < editor_->buffer().size()) ||
                              byWord || (wide && byCharacter))) {
                early = true;
                break;
            }
            steps[i].apply(editor_.get());
            Settle(editor_.get());
            Seen actual = SeenIn(*editor_);
            Seen peer = expected[i];
            if (steps[i].name.startsWith("im ")) {
                composedText = editor_->text();
                composedCursor = editor_->cursorPosition();
            }
            const bool stale =
                !editor_->preeditText().isEmpty() &&
                (composedText != editor_->text() || composedCursor != editor_->cursorPosition());
            if (stale) {
                actual.cursorRect = peer.cursorRect = {}; // QLineEdit shows its preedit elsewhere
            }
            const QString shown = editor_->preeditText();
            if (std::any_of(shown.begin(), shown.end(),
                            [](QChar c) { return c.unicode() > 0x7F; })) {
                // A preedit in a taller fallback font: QLineEdit's rectangle moves up a pixel at
                // its next paint.
                actual.cursorRect.moveTop(0);
                peer.cursorRect.moveTop(0);
            }
            done << steps[i].name + "  ->  QLineEdit: " + expected[i].describe();
            const std::string broken = editor_->brokenInvariant();
            if (!(actual == peer) || mirror_ != editor_->text() || !broken.empty()) {
                QFAIL(qPrintable(QString("seed %1, text '%2', steps:\n  %3\nthen LineEditor: %4\n"
                                         "and its textChanged signals told '%5'%6")
                                     .arg(seed)
                                     .arg(start)
                                     .arg(done.join("\n  "))
                                     .arg(actual.describe())
                                     .arg(QString::fromStdString(mirror_))
                                     .arg(broken.empty()
                                              ? QString()
                                              : "\nbroken: " + QString::fromStdString(broken))));
            }
            ++stepsCompared;
            if (stale) {
                early = i + 1 < expected.size() || early;
                break;
            }
        }
        ++played;
        endedEarly += early ? 1 : 0;
    }
    qInfo("%d sequences played (%d ended early where QLineEdit goes its own way), %d steps "
          "compared",
          played, endedEarly, stepsCompared);
}

QTEST_MAIN(LineEditorDiffTest)
#include "line_editor_diff_test.moc"
