// Marks in the line editor: which changes clear them, where they are drawn (only there, with or
// without the focus, under the selection), a mark near the end of a large text brought into view
// by setCursorPosition, the focus coming in by Tab, and the text attributes the accessible
// interface reports for them. Offscreen, with the editor alone.

#include "editor/line_editor.h"
#include "support/counting_text.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QtTest>

namespace {

constexpr std::size_t kLargeBytes = LargeTextBytes(10'000'000);

enum class Change {
    Typing,
    Backspace,
    Delete,
    Paste,
    Cut,
    Undo,
    Redo,
    SetText,
    Clear,
    InputMethodCommit,
    CursorMove,
    SelectAll,
    Copy,
    Preedit
};

// The columns of `image` in which some pixel has `color`.
std::vector<int> ColumnsWith(const QImage& image, QColor color)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == color) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

QImage Picture(LineEditor& editor)
{
    return editor.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(TextMarkRole)

class LineEditorMarksTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void marksGoWithTheText_data();
    void marksGoWithTheText();
    void marksSnapToCharacters();
    void drawnOnlyWhereTheyAre_data();
    void drawnOnlyWhereTheyAre();
    void selectionDrawnOverMarks();
    void markNearTheEndOfALargeTextShown();
    void cursorAtAMarkShowsIt_data();
    void cursorAtAMarkShowsIt();
    void tabIntoMarkedFieldKeepsTheCursor_data();
    void tabIntoMarkedFieldKeepsTheCursor();
    void accessibleAttributes_data();
    void accessibleAttributes();

private:
    void show(const std::string& text, int width = 121);

    std::unique_ptr<LineEditor> editor_;
};

void LineEditorMarksTest::init()
{
    editor_ = std::make_unique<LineEditor>();
}

void LineEditorMarksTest::cleanup()
{
    editor_.reset();
}

void LineEditorMarksTest::show(const std::string& text, int width)
{
    editor_->setFixedSize(width, 21);
    editor_->setText(text);
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void LineEditorMarksTest::marksGoWithTheText_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("typing clears") << Change::Typing << true;
    QTest::newRow("backspace clears") << Change::Backspace << true;
    QTest::newRow("delete clears") << Change::Delete << true;
    QTest::newRow("paste clears") << Change::Paste << true;
    QTest::newRow("cut clears") << Change::Cut << true;
    QTest::newRow("undo clears") << Change::Undo << true;
    QTest::newRow("redo clears") << Change::Redo << true;
    QTest::newRow("set text clears") << Change::SetText << true;
    QTest::newRow("clear clears") << Change::Clear << true;
    QTest::newRow("an input method's commit clears") << Change::InputMethodCommit << true;
    QTest::newRow("a cursor move keeps them") << Change::CursorMove << false;
    QTest::newRow("select all keeps them") << Change::SelectAll << false;
    QTest::newRow("copy keeps them") << Change::Copy << false;
    QTest::newRow("a preedit keeps them") << Change::Preedit << false;
}

void LineEditorMarksTest::marksGoWithTheText()
{
    QFETCH(Change, change);
    QFETCH(bool, cleared);
    show("1 2 2 0 3 0");
    if (change == Change::Redo) {
        editor_->insert("5");
        editor_->undo();
    }
    if (change == Change::Cut || change == Change::Copy) {
        editor_->setSelection(2, 5);
    }
    if (change == Change::Delete) {
        editor_->setCursorPosition(0);
    }
    QGuiApplication::clipboard()->setText("7 0");
    const std::vector<TextMark> marks{{2, 3, TextMarkRole::Place}, {4, 5, TextMarkRole::Context}};
    editor_->setMarks(marks);
    QCOMPARE(editor_->marks().size(), std::size_t{2});
    switch (change) {
    case Change::Typing:
        QTest::keyClick(editor_.get(), Qt::Key_4);
        break;
    case Change::Backspace:
        QTest::keyClick(editor_.get(), Qt::Key_Backspace);
        break;
    case Change::Delete:
        QTest::keyClick(editor_.get(), Qt::Key_Delete);
        break;
    case Change::Paste:
        QTest::keySequence(editor_.get(), QKeySequence::Paste);
        break;
    case Change::Cut:
        QTest::keySequence(editor_.get(), QKeySequence::Cut);
        break;
    case Change::Undo:
        editor_->insert("5"); // marks set after a change: the undo of that change clears them
        editor_->setMarks(marks);
        QTest::keySequence(editor_.get(), QKeySequence::Undo);
        break;
    case Change::Redo:
        QTest::keySequence(editor_.get(), QKeySequence::Redo);
        break;
    case Change::SetText:
        editor_->setText("1 2 2 0 3 0");
        break;
    case Change::Clear:
        editor_->clear();
        break;
    case Change::InputMethodCommit: {
        QInputMethodEvent event;
        event.setCommitString("9");
        QApplication::sendEvent(editor_.get(), &event);
        break;
    }
    case Change::CursorMove:
        QTest::keyClick(editor_.get(), Qt::Key_Home);
        break;
    case Change::SelectAll:
        QTest::keySequence(editor_.get(), QKeySequence::SelectAll);
        break;
    case Change::Copy:
        QTest::keySequence(editor_.get(), QKeySequence::Copy);
        break;
    case Change::Preedit: {
        QInputMethodEvent event("8", {});
        QApplication::sendEvent(editor_.get(), &event);
        break;
    }
    }
    QCOMPARE(editor_->marks().empty(), cleared);
}

void LineEditorMarksTest::marksSnapToCharacters()
{
    editor_->setText("a\xC5\xBE\xF0\x9F\x98\x80z"); // a, ž, 😀, z
    editor_->setMarks({{2, 5, TextMarkRole::Place}, {9, 4, TextMarkRole::Context}, {40, 50}});
    const std::vector<TextMark>& marks = editor_->marks();
    QCOMPARE(marks.size(), std::size_t{3});
    QCOMPARE(marks[0].begin, std::size_t{1});
    QCOMPARE(marks[0].end, std::size_t{7});
    QCOMPARE(marks[1].begin, std::size_t{3});
    QCOMPARE(marks[1].end, std::size_t{8});
    QCOMPARE(marks[1].role, TextMarkRole::Context);
    QCOMPARE(marks[2].begin, std::size_t{8});
    QCOMPARE(marks[2].end, std::size_t{8});
}

void LineEditorMarksTest::drawnOnlyWhereTheyAre_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("begin"); // bytes
    QTest::addColumn<int>("end");
    QTest::addColumn<TextMarkRole>("role");
    QTest::addColumn<bool>("focus");
    const QByteArray ascii = "1 2 2 0 3 0";
    QTest::newRow("a token at the start") << ascii << 0 << 1 << TextMarkRole::Place << false;
    QTest::newRow("a token in the middle") << ascii << 4 << 5 << TextMarkRole::Place << false;
    QTest::newRow("a token in the middle, with the focus")
        << ascii << 4 << 5 << TextMarkRole::Place << true;
    QTest::newRow("a pair as context") << ascii << 6 << 9 << TextMarkRole::Context << false;
    QTest::newRow("the last token") << ascii << 10 << 11 << TextMarkRole::Place << true;
    // Marks are drawn where their bytes stand in UTF-16 units: a two-byte letter is one.
    const QByteArray letter = "\xC5\xBE 2 2 0 3 0";        // "ž 2 2 0 3 0"
    const QByteArray letters = "\xC5\xBE 2\xC5\xBE 0 3 0"; // "ž 2ž 0 3 0"
    QTest::newRow("a bad token of a two-byte letter")
        << letter << 0 << 2 << TextMarkRole::Place << false;
    QTest::newRow("a token after a two-byte letter")
        << letter << 3 << 4 << TextMarkRole::Place << false;
    QTest::newRow("a bad token with a two-byte letter after another")
        << letters << 3 << 6 << TextMarkRole::Place << false;
    QTest::newRow("a pair as context after two-byte letters")
        << letters << 7 << 10 << TextMarkRole::Context << true;
}

void LineEditorMarksTest::drawnOnlyWhereTheyAre()
{
    QFETCH(QByteArray, text);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(TextMarkRole, role);
    QFETCH(bool, focus);
    show(text.toStdString(), 200);
    editor_->setCursorPosition(0);
    if (focus) {
        editor_->activateWindow();
        editor_->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitForWindowActive(editor_.get()));
    }
    const QImage plain = Picture(*editor_);
    editor_->setMarks({{std::size_t(begin), std::size_t(end), role}});
    const QImage marked = Picture(*editor_);
    const QColor tint = MarkBackground(editor_->palette(), role);
    QVERIFY(tint != editor_->palette().color(QPalette::Base));
    QVERIFY(tint != editor_->palette().color(QPalette::Highlight));
    const std::vector<int> tinted = ColumnsWith(marked, tint);
    QVERIFY(!tinted.empty());
    QVERIFY(ColumnsWith(plain, tint).empty());
    // Every pixel that the mark changed lies between the mark's first and last character.
    const QRect first = editor_->characterRect(std::size_t(begin));
    const QRect last = editor_->characterRect(editor_->buffer().snapBack(std::size_t(end - 1)));
    QVERIFY(!first.isEmpty() && !last.isEmpty());
    for (int x = 0; x < plain.width(); ++x) {
        for (int y = 0; y < plain.height(); ++y) {
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                QVERIFY2(x >= first.left() - 1 && x <= last.right() + 1,
                         qPrintable(QString("changed at %1,%2, outside [%3, %4]")
                                        .arg(x)
                                        .arg(y)
                                        .arg(first.left())
                                        .arg(last.right())));
            }
        }
    }
}

void LineEditorMarksTest::selectionDrawnOverMarks()
{
    show("1 2 2 0 3 0", 200);
    editor_->setMarks({{0, 5, TextMarkRole::Place}});
    const QColor tint = MarkBackground(editor_->palette(), TextMarkRole::Place);
    QVERIFY(!ColumnsWith(Picture(*editor_), tint).empty());
    editor_->setSelection(0, 5);
    const QImage selected = Picture(*editor_);
    QVERIFY(ColumnsWith(selected, tint).empty());
    QVERIFY(!ColumnsWith(selected, editor_->palette().color(QPalette::Highlight)).empty());
}

void LineEditorMarksTest::markNearTheEndOfALargeTextShown()
{
    const std::string text = CountingText(kLargeBytes);
    show(text);
    editor_->setCursorPosition(0);
    Picture(*editor_);
    // The token that starts 40 bytes before the end.
    std::size_t begin = text.rfind(' ', text.size() - 40) + 1;
    const std::size_t end = text.find(' ', begin);
    editor_->setMarks({{begin, end, TextMarkRole::Place}});
    editor_->setCursorPosition(begin);
    const QImage picture = Picture(*editor_);
    // The whole token is in view, its tint too, and nothing left of its start is tinted.
    const QRect first = editor_->characterRect(begin);
    const QRect last = editor_->characterRect(end - 1);
    QVERIFY(!first.isEmpty() && !last.isEmpty());
    const std::vector<int> tinted =
        ColumnsWith(picture, MarkBackground(editor_->palette(), TextMarkRole::Place));
    QVERIFY(!tinted.empty());
    QVERIFY(tinted.front() >= first.left() - 1);
    QVERIFY(tinted.back() <= last.right() + 1);
}

void LineEditorMarksTest::cursorAtAMarkShowsIt_data()
{
    QTest::addColumn<int>("length"); // of the text
    QTest::newRow("a text laid out whole") << 1000;
    QTest::newRow("a text laid out in slices") << 100'000;
}

void LineEditorMarksTest::cursorAtAMarkShowsIt()
{
    QFETCH(int, length);
    const std::string text = CountingText(std::size_t(length));
    show(text);
    editor_->setCursorPosition(0);
    Picture(*editor_);
    // A mark of two tokens from the middle: the cursor at its start, the mark to its right.
    const std::size_t begin = text.find(' ', text.size() / 2) + 1;
    std::size_t end = begin;
    for (int k = 0; k < 2; ++k) {
        end = text.find(' ', end + 1);
    }
    editor_->setMarks({{begin, end, TextMarkRole::Place}});
    editor_->setCursorPosition(begin);
    Picture(*editor_);
    QVERIFY(!editor_->characterRect(begin).isEmpty());
    QVERIFY(!editor_->characterRect(end - 1).isEmpty());
    // Without the mark, the cursor comes in at the right edge, as QLineEdit's does.
    editor_->setMarks({});
    editor_->setCursorPosition(0);
    Picture(*editor_);
    editor_->setCursorPosition(begin);
    Picture(*editor_);
    QVERIFY(editor_->characterRect(end - 1).isEmpty());
}

void LineEditorMarksTest::tabIntoMarkedFieldKeepsTheCursor_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("tab into a marked field") << true << int(Qt::TabFocusReason) << false;
    QTest::newRow("backtab into a marked field") << true << int(Qt::BacktabFocusReason) << false;
    QTest::newRow("tab into a field without marks") << false << int(Qt::TabFocusReason) << true;
    QTest::newRow("shortcut into a marked field") << true << int(Qt::ShortcutFocusReason) << true;
}

void LineEditorMarksTest::tabIntoMarkedFieldKeepsTheCursor()
{
    QFETCH(bool, marked);
    QFETCH(int, reason);
    QFETCH(bool, selectsAll);
    show("1 2 2 0 3 0");
    editor_->setCursorPosition(4);
    if (marked) {
        editor_->setMarks({{4, 5, TextMarkRole::Place}});
    }
    QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(editor_.get(), &event);
    QCOMPARE(editor_->hasSelectedText(), selectsAll);
    QCOMPARE(editor_->cursorPosition(), std::size_t(selectsAll ? 11 : 4));
}

void LineEditorMarksTest::accessibleAttributes_data()
{
    QTest::addColumn<int>("offset"); // UTF-16
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("tinted");
    QTest::addColumn<TextMarkRole>("role");
    // "ž 2 2 0 3 0": the first token is two bytes, one unit; marks on "2" (bytes 3-4) and
    // on "3 0" (bytes 9-12) as context, with the place "3" inside it.
    QTest::newRow("before the first mark") << 0 << 0 << 2 << false << TextMarkRole::Place;
    QTest::newRow("inside the place") << 2 << 2 << 3 << true << TextMarkRole::Place;
    QTest::newRow("between the marks") << 5 << 3 << 8 << false << TextMarkRole::Place;
    QTest::newRow("the place inside a context") << 8 << 8 << 9 << true << TextMarkRole::Place;
    QTest::newRow("the context after the place") << 10 << 9 << 11 << true << TextMarkRole::Context;
    QTest::newRow("at the end of the text") << 11 << 11 << 11 << false << TextMarkRole::Place;
}

void LineEditorMarksTest::accessibleAttributes()
{
    QFETCH(int, offset);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, tinted);
    QFETCH(TextMarkRole, role);
    show("\xC5\xBE 2 2 0 3 0");
    editor_->setMarks({{3, 4, TextMarkRole::Place}, {9, 12, TextMarkRole::Context}, {9, 10}});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor_.get());
    QVERIFY(accessible != nullptr && accessible->textInterface() != nullptr);
    int startOffset = -2;
    int endOffset = -2;
    const QString attributes =
        accessible->textInterface()->attributes(offset, &startOffset, &endOffset);
    QCOMPARE(startOffset, start);
    QCOMPARE(endOffset, end);
    if (!tinted) {
        QCOMPARE(attributes, QString());
        return;
    }
    const QColor color = MarkBackground(editor_->palette(), role);
    QCOMPARE(attributes, QString("background-color:rgb(%1,%2,%3);")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
}

QTEST_MAIN(LineEditorMarksTest)
#include "line_editor_marks_test.moc"
