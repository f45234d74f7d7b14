// LineEditor judged against QLineEdit: the same seeded random sequences of keys, typing,
// undo and redo, clipboard use, clicks and drags go to a QLineEdit and to a LineEditor holding
// the same small ASCII text (so byte offsets equal QChar indices), with the same font and
// size; after every step text, cursor, selection, undo state and clipboard must agree. The
// first difference fails with the seed and the steps that led to it.
//
// Both widgets are repainted after every step (see Settle), since QLineEdit scrolls its view
// only when it paints and clicks land according to that view; the cursor's place on screen is
// compared too. Neither takes the focus (QLineEdit selects
// all on a Tab focus and deselects on losing it, which is tested apart), and timers never run
// between steps, as in one quick burst of input.
//
// Left out on purpose: control characters (QLineEdit draws them as spaces, the editor as
// visible pictures, so their widths differ) and the primary selection (the offscreen platform
// has none).

#include "editor/line_editor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QtTest>

namespace {

struct Step {
    QString name;
    std::function<void(QWidget*)> apply;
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

// Everything a person does, as steps that can be applied to either widget.
class StepMaker {
public:
    explicit StepMaker(unsigned seed) : random_(seed) {}

    Step next(int width)
    {
        const int kind = pick(0, 99);
        if (kind < 30) {
            static const QString typed = "ab c1 2.,-x";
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
            const QString clip = pick(0, 3) == 0 ? QString() : QString(" 1 b.").left(pick(1, 5));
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

    QString text()
    {
        static const QString letters = "ab c1 2.,-x";
        QString text;
        const int length = pick(0, 3) == 0 ? pick(0, 4) : pick(5, 40);
        for (int i = 0; i < length; ++i) {
            text += letters[pick(0, int(letters.size()) - 1)];
        }
        return text;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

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
    QRect cursorRect; // where input methods are told the cursor is: the view's scrolling

    bool operator==(const Seen&) const = default;

    QString describe() const
    {
        return QString("text '%1', cursor %2, selection %3 [%4, %5), undo %6, redo %7, "
                       "clipboard '%8', cursor at x %9")
            .arg(text)
            .arg(cursor)
            .arg(hasSelection)
            .arg(selectionStart)
            .arg(selectionEnd)
            .arg(undo)
            .arg(redo)
            .arg(clipboard)
            .arg(cursorRect.x());
    }
};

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
    }
    const std::string bytes = editor_->text();
    QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), text.toUtf8());
    const QString before = QString::fromUtf8(bytes.data(), qsizetype(editor_->cursorPosition()));
    QCOMPARE(before.size(), qsizetype(cursor));
    QCOMPARE(mirror_, bytes);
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
    constexpr int kSequences = 150;
    constexpr int kSteps = 40;
    // LINE_EDITOR_DIFF_SEED=n runs only the sequence of that seed, as a failure names it.
    bool ok = false;
    const int onlySeed = qEnvironmentVariableIntValue("LINE_EDITOR_DIFF_SEED", &ok);
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        const auto seed = static_cast<unsigned>(firstSeed + sequence);
        if (ok && int(seed) != onlySeed) {
            continue;
        }
        makeWidgets(); // nothing carries over from the sequence before
        StepMaker maker(seed);
        const QString start = maker.text();
        QGuiApplication::clipboard()->setText("1 2");
        prepare(start, QApplication::font(), width);
        QStringList done;
        for (int i = 0; i < kSteps; ++i) {
            const Step step = maker.next(width);
            const QString clipBefore = QGuiApplication::clipboard()->text();
            step.apply(peer_.get());
            Settle(peer_.get());
            const Seen expected = SeenIn(*peer_);
            if ((expected.hasSelection && expected.selectionStart < 0) ||
                expected.cursor > expected.text.size()) {
                // QLineEdit's redo can leave a selection that starts at -1 (it restores the
                // marks its removal steps stored) or the cursor past the end of the text (where
                // a later, longer text had it); what follows is not worth matching, so the
                // sequence ends here.
                break;
            }
            QGuiApplication::clipboard()->setText(clipBefore);
            step.apply(editor_.get());
            Settle(editor_.get());
            const Seen actual = SeenIn(*editor_);
            done << step.name + "  ->  QLineEdit: " + expected.describe();
            if (!(actual == expected) || mirror_ != editor_->text()) {
                QFAIL(qPrintable(QString("seed %1, text '%2', steps:\n  %3\nthen LineEditor: %4\n"
                                         "and its textChanged signals told '%5'")
                                     .arg(seed)
                                     .arg(start)
                                     .arg(done.join("\n  "))
                                     .arg(actual.describe())
                                     .arg(QString::fromStdString(mirror_))));
            }
        }
    }
}

QTEST_MAIN(LineEditorDiffTest)
#include "line_editor_diff_test.moc"
