// Marks in the line editor: which changes clear them, where they are drawn (only there, with or
// without the focus, under the selection), a mark near the end of a large text brought into view
// by setCursorPosition, the focus coming in by Tab, and the text attributes the accessible
// interface reports for them; their colours in light, dark and high-contrast palettes, measured
// as WCAG contrast and CIE lightness, their lines, and the keys that step through them.
// Offscreen, with the editor alone.

#include "editor/line_editor.h"
#include "support/counting_text.h"

#include <cmath>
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
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

// The two tests that jump to a mark far from the start build their text from this. Both take a
// token at least 39 bytes before the end, so the view has to cross nearly all of it.
constexpr std::size_t kLargeBytes = LargeTextBytes(10'000'000);

// The first ten change the text or replace it, so they must clear the marks. The last four leave
// the text as it was, so the marks' byte offsets still fit and must stay.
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
    // The columns come out in ascending order, one entry per column, because the inner loop stops
    // at its first match. The tests rely on this when they take front() as the leftmost tinted
    // column and back() as the rightmost.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The match is exact. QColor's equality compares the colour model as well as the
            // components, so a colour looked for here must be an opaque RGB one. A pixel that is
            // blended with its neighbours, such as the edge of a glyph, does not count.
            if (image.pixelColor(x, y) == color) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// grab() paints the widget at once, so a test may also call this just to have the editor draw in
// its present state. RGB32 makes the pixels opaque, which lets two pictures be compared pixel by
// pixel. The tests compare picture coordinates directly with characterRect(), which holds while
// the device pixel ratio is 1.
QImage Picture(LineEditor& editor)
{
    return editor.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// WCAG 2.x relative luminance, and the contrast ratio of two colours.
double RelativeLuminance(const QColor& color)
{
    // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light. The curve
    // is a straight line near black and a power above it. The three weights below add up to 1, so
    // black gives 0 and white gives 1.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. The 0.05 keeps the division finite for black: black with white gives 1.05 /
    // 0.05 = 21, the highest ratio there is.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// CIE 1976 L* (D65 white).
double CieLightness(const QColor& color)
{
    const double y = RelativeLuminance(color);
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    // Runs from 0 for black to 100 for white. The two branches meet at epsilon, where the cube
    // root is 6/29: 116 * 6/29 - 16 = 8, and kappa * epsilon = 216/27 = 8 as well. Without the
    // linear branch, very dark colours would get a negative lightness, down to -16 for black.
    return y > epsilon ? 116.0 * std::cbrt(y) - 16.0 : kappa * y;
}

// The palettes the marks are read in: Fusion's own light one, a dark one such as a dark desktop
// theme gives Fusion, and high-contrast ones.
enum class Scheme { Light, Dark, DarkGrey, HighContrastBlack, HighContrastWhite, YellowOnBlack };

// Starts from Fusion's standard palette, so the roles that a scheme does not set keep usable
// values. The factory hands over a style that the caller owns. The palette is returned by value
// and outlives that style.
QPalette PaletteOf(Scheme scheme)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QPalette palette = fusion->standardPalette();
    // setColor without a colour group sets the active, inactive and disabled groups together, so a
    // scheme looks the same whether or not the window has the focus. Selected text takes the base
    // colour, so it contrasts with the highlight as the base does.
    const auto set = [&palette](QColor window, QColor base, QColor text, QColor highlight) {
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::AlternateBase, window);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Button, window);
        palette.setColor(QPalette::ButtonText, text);
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::HighlightedText, base);
    };
    switch (scheme) {
    case Scheme::Light:
        break;
    case Scheme::Dark:
        set(QColor(53, 53, 53), QColor(25, 25, 25), Qt::white, QColor(42, 130, 218));
        break;
    case Scheme::DarkGrey:
        set(QColor(49, 54, 59), QColor(42, 42, 42), QColor(232, 232, 232), QColor(61, 174, 233));
        break;
    case Scheme::HighContrastBlack:
        set(Qt::black, Qt::black, Qt::white, Qt::cyan);
        break;
    case Scheme::HighContrastWhite:
        set(Qt::white, Qt::white, Qt::black, QColor(55, 0, 110));
        break;
    case Scheme::YellowOnBlack:
        set(Qt::black, Qt::black, Qt::yellow, Qt::green);
        break;
    }
    return palette;
}

// The bytes of "begin-end role;" items, as the window tests list marks.
std::vector<TextMark> MarksOf(const QString& listed)
{
    // For example "4-5 place;8-9 context;" gives {4, 5, Place} and {8, 9, Context}. Empty parts
    // are skipped, so the closing semicolon adds no mark and an empty string gives none. A role
    // other than "context" reads as Place, and a missing number reads as 0.
    std::vector<TextMark> marks;
    for (const QString& item : listed.split(';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(' ');
        const QStringList ends = parts.value(0).split('-');
        marks.push_back(
            {ends.value(0).toULongLong(), ends.value(1).toULongLong(),
             parts.value(1) == "context" ? TextMarkRole::Context : TextMarkRole::Place});
    }
    return marks;
}

// A key press from its name ("F8", "Shift+F8"), sent as the platform sends it; whether the
// editor took it.
bool Press(QWidget& widget, const QString& name)
{
    // Takes the first key combination of the name; any further ones in it would be ignored.
    const QKeyCombination key = QKeySequence::fromString(name)[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    // sendEvent delivers the event before it returns, so the event can live on the stack and its
    // accepted flag can be read afterwards. The widgets pressed here are windows without a parent,
    // so the flag is their own answer and not that of a parent the key was passed on to.
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    QApplication::sendEvent(&widget, &release);
    return press.isAccepted();
}

} // namespace

// The data tables carry these enums as column values, which go through Qt's meta-type system. The
// macro has to stand at global scope, so these lines come after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(TextMarkRole)
Q_DECLARE_METATYPE(Scheme)

class LineEditorMarksTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls the private slots as tests, and a slot ending in _data fills the rows for the
    // test of that name. init() and cleanup() run around each row, so no marks, selection or undo
    // history pass from one row to the next.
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
    void tintsReadableAndApart_data();
    void tintsReadableAndApart();
    void linesDrawnBesideTheTints_data();
    void linesDrawnBesideTheTints();
    void keysStepThroughTheMarks_data();
    void keysStepThroughTheMarks();
    void keyBringsAFarMarkIntoView();
    void markKeysAreFreeForTheEditor();

private:
    // A helper, kept out of the slots section so that QtTest does not run it as a test. The
    // default width is narrow enough that the long texts must scroll; the tests that look at
    // pixels of the short text ask for 200 to have all of it in view.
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
    // The fixed size comes before the text and the showing, so the first layout already has the
    // final width and the pixel tests do not depend on the font's size hint.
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
    // Redo needs an undone change to bring back. It is prepared before the marks are set, because
    // the insertion would itself clear them and the key would then have nothing to prove.
    if (change == Change::Redo) {
        editor_->insert("5");
        editor_->undo();
    }
    // Cut and Copy need a selection to act on; bytes 2 to 5 are "2 2". It is made before the
    // marks, so that the key is the one thing that happens after they are set.
    if (change == Change::Cut || change == Change::Copy) {
        editor_->setSelection(2, 5);
    }
    // Delete removes what follows the cursor, so the cursor needs text to its right. At the end of
    // the text the key would change nothing.
    if (change == Change::Delete) {
        editor_->setCursorPosition(0);
    }
    // Gives the paste something to insert. With an empty clipboard the text would stay the same
    // and the row would not test a change.
    QGuiApplication::clipboard()->setText("7 0");
    const std::vector<TextMark> marks{{2, 3, TextMarkRole::Place}, {4, 5, TextMarkRole::Context}};
    editor_->setMarks(marks);
    // Makes sure the marks were there to begin with; otherwise the rows that expect them cleared
    // would pass without any clearing.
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
    // The new text equals the old one, and the marks must go all the same: it is the call that
    // clears them, not a difference found in the text.
    case Change::SetText:
        editor_->setText("1 2 2 0 3 0");
        break;
    case Change::Clear:
        editor_->clear();
        break;
    // A commit string becomes part of the text, so it counts as a change. The preedit further down
    // is shown at the cursor while the user composes but is not yet in the text, so it does not.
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
    // In bytes: a is 0, ž is 1-2, the emoji is 3-6, z is 7, and the text is 8 long. A mark's begin
    // moves back to the start of its character and its end moves on to the end of its character,
    // so {2, 5} becomes 1-7.
    editor_->setText("a\xC5\xBE\xF0\x9F\x98\x80z"); // a, ž, 😀, z
    // The second mark has its ends the wrong way round: they are swapped to 4-9, then 4 moves back
    // to 3 and 9 is limited to 8. The third lies wholly past the end and becomes the empty mark
    // 8-8. It stays in the list, so the indexes still match those passed in.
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
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<TextMarkRole>("role");
    QTest::addColumn<bool>("focus");
    QTest::newRow("a token at the start") << 0 << 1 << TextMarkRole::Place << false;
    QTest::newRow("a token in the middle") << 4 << 5 << TextMarkRole::Place << false;
    QTest::newRow("a token in the middle, with the focus") << 4 << 5 << TextMarkRole::Place << true;
    QTest::newRow("a pair as context") << 6 << 9 << TextMarkRole::Context << false;
    QTest::newRow("the last token") << 10 << 11 << TextMarkRole::Place << true;
}

void LineEditorMarksTest::drawnOnlyWhereTheyAre()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(TextMarkRole, role);
    QFETCH(bool, focus);
    show("1 2 2 0 3 0", 200);
    editor_->setCursorPosition(0);
    if (focus) {
        editor_->activateWindow();
        // The mouse reason leaves the cursor at the start with nothing selected. Coming in by Tab
        // without marks would select the whole text, and the highlight would then cover the tint.
        editor_->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitForWindowActive(editor_.get()));
    }
    // Taken after the cursor and the focus are settled, so that the marks are what differs between
    // the two pictures.
    const QImage plain = Picture(*editor_);
    editor_->setMarks({{std::size_t(begin), std::size_t(end), role}});
    const QImage marked = Picture(*editor_);
    const QColor tint = MarkBackground(editor_->palette(), role);
    // If the tint equalled the base or the highlight, finding it in the picture would say nothing
    // about the mark. For the same reason the tint must not occur in the plain picture.
    QVERIFY(tint != editor_->palette().color(QPalette::Base));
    QVERIFY(tint != editor_->palette().color(QPalette::Highlight));
    const std::vector<int> tinted = ColumnsWith(marked, tint);
    QVERIFY(!tinted.empty());
    QVERIFY(ColumnsWith(plain, tint).empty());
    // Every pixel that the mark changed lies between the mark's first and last character.
    const QRect first = editor_->characterRect(std::size_t(begin));
    // A mark's end is exclusive, so its last character starts at end - 1; this holds because the
    // texts marked here are single-byte. One pixel of slack is allowed on either side below.
    const QRect last = editor_->characterRect(std::size_t(end - 1));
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
    // Shows that the tint is visible before the selection, so that its absence afterwards is due
    // to the selection. The selection covers exactly the mark's bytes, so no part of the tint may
    // remain.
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
    // The mark is set first because it is the cursor's move that brings it into view. The earlier
    // picture had the editor draw at the start of the text, so the view really has to travel.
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
    // Each search starts one byte past the last result, so the second finds the space after the
    // next token. In "12 13 14" with begin at 0, end becomes 2 and then 5, and the mark covers "12
    // 13" without the space behind it.
    for (int k = 0; k < 2; ++k) {
        end = text.find(' ', end + 1);
    }
    editor_->setMarks({{begin, end, TextMarkRole::Place}});
    editor_->setCursorPosition(begin);
    Picture(*editor_);
    // characterRect() is empty for a character out of view, so a rectangle for the first and the
    // last byte shows that both ends of the mark are visible.
    QVERIFY(!editor_->characterRect(begin).isEmpty());
    QVERIFY(!editor_->characterRect(end - 1).isEmpty());
    // Without the mark, the cursor comes in at the right edge, as QLineEdit's does.
    editor_->setMarks({});
    // Goes back to the start and draws there, so the second move comes from the left as the first
    // did. The mark is then the one difference between the two, and the last byte staying out of
    // view shows that the mark caused the extra scrolling.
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
    // Keeping the cursor is for Tab and Backtab alone. A shortcut selects everything even in a
    // marked field.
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
    // Sent by hand, so the row can choose the reason for the focus without a second widget to come
    // from.
    QFocusEvent event(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(editor_.get(), &event);
    QCOMPARE(editor_->hasSelectedText(), selectsAll);
    // Selecting all leaves the cursor at the end of the 11 bytes; otherwise it stays on the mark
    // at byte 4.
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
    // Text without a mark is also reported as a run: from the end of the mark before it, unit 3,
    // to the start of the next, unit 8. A screen reader can thus step from run to run.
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
    // Marks count bytes and the interface counts UTF-16 units. As ž takes two bytes and one unit,
    // a byte offset after it is one more than its unit: 3-4 becomes 2-3, 9-12 becomes 8-11 and
    // 9-10 becomes 8-9. The place is listed after the context that contains it and wins where they
    // overlap, leaving 9-11 to the context.
    editor_->setMarks({{3, 4, TextMarkRole::Place}, {9, 12, TextMarkRole::Context}, {9, 10}});
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor_.get());
    QVERIFY(accessible != nullptr && accessible->textInterface() != nullptr);
    // A value that no row expects, so an offset the call left unset would fail the comparison.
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

void LineEditorMarksTest::tintsReadableAndApart_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("light palette") << Scheme::Light;
    QTest::newRow("dark palette") << Scheme::Dark;
    QTest::newRow("dark grey palette") << Scheme::DarkGrey;
    QTest::newRow("high contrast, white on black") << Scheme::HighContrastBlack;
    QTest::newRow("high contrast, black on white") << Scheme::HighContrastWhite;
    QTest::newRow("high contrast, yellow on black") << Scheme::YellowOnBlack;
}

// Told apart by lightness, not by hue alone: the text stays readable over each tint, the tints
// stand apart from each other and from the base, and each mark's line can be found against
// the base (WCAG 2.1 non-text contrast, 3:1), the place's more strongly.
void LineEditorMarksTest::tintsReadableAndApart()
{
    QFETCH(Scheme, scheme);
    const QPalette palette = PaletteOf(scheme);
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor place = MarkBackground(palette, TextMarkRole::Place);
    const QColor context = MarkBackground(palette, TextMarkRole::Context);
    const QColor placeLine = MarkOutline(palette, TextMarkRole::Place);
    const QColor contextLine = MarkOutline(palette, TextMarkRole::Context);
    const auto described = [](const char* what, double value) {
        return qPrintable(QString("%1: %2").arg(what).arg(value, 0, 'f', 2));
    };
    // 4.5:1 is the WCAG AA minimum for text of normal size, stricter than the 3:1 asked of the
    // lines further down.
    QVERIFY2(Contrast(text, place) >= 4.5, described("text over the place", Contrast(text, place)));
    QVERIFY2(Contrast(text, context) >= 4.5,
             described("text over the context", Contrast(text, context)));
    // Lightness differences hold for users who do not tell the hues apart. On a white base, L*
    // 100, the context can be at most 95; the place must be farther off and 10 away from it, so at
    // most 85.
    const double apart = std::abs(CieLightness(place) - CieLightness(context));
    QVERIFY2(apart >= 10, described("L* between the tints", apart));
    for (const QColor& tint : {place, context}) {
        const double fromBase = std::abs(CieLightness(tint) - CieLightness(base));
        QVERIFY2(fromBase >= 5, described("L* from the base", fromBase));
        // Amber, lighter or darker.
        QVERIFY2(tint.hsvHue() >= 35 && tint.hsvHue() <= 50, described("hue", tint.hsvHue()));
    }
    // The stronger tint is the one farther from the base.
    QVERIFY(std::abs(CieLightness(place) - CieLightness(base)) >
            std::abs(CieLightness(context) - CieLightness(base)));
    QVERIFY2(Contrast(placeLine, base) >= 3,
             described("place's line on the base", Contrast(placeLine, base)));
    QVERIFY2(Contrast(contextLine, base) >= 3,
             described("context's line on the base", Contrast(contextLine, base)));
    QVERIFY(Contrast(placeLine, base) > Contrast(contextLine, base));
}

void LineEditorMarksTest::linesDrawnBesideTheTints_data()
{
    QTest::addColumn<TextMarkRole>("role");
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<bool>("selected");
    QTest::newRow("the place underlined") << TextMarkRole::Place << Scheme::Light << false;
    QTest::newRow("the context underlined, dashed")
        << TextMarkRole::Context << Scheme::Light << false;
    QTest::newRow("the place underlined in a dark palette")
        << TextMarkRole::Place << Scheme::Dark << false;
    QTest::newRow("the context underlined in a dark palette")
        << TextMarkRole::Context << Scheme::Dark << false;
    QTest::newRow("the place underlined over the selection")
        << TextMarkRole::Place << Scheme::Light << true;
}

// The token "2 0" from byte 4: the place's line is two rows solid along the bottom of the text
// line, the context's one row dashed; neither is drawn outside the token.
void LineEditorMarksTest::linesDrawnBesideTheTints()
{
    QFETCH(TextMarkRole, role);
    QFETCH(Scheme, scheme);
    QFETCH(bool, selected);
    // Set before the editor is shown. The expected line colour is later read from the editor's own
    // palette, so it follows the scheme of the row.
    editor_->setPalette(PaletteOf(scheme));
    show("1 2 2 0 3 0", 200);
    editor_->setMarks({{4, 7, role}});
    if (selected) {
        // Selects the whole text, so the highlight hides the tint and the line is what still shows
        // the mark.
        editor_->setSelection(0, 11);
    } else {
        editor_->setCursorPosition(0);
    }
    const QImage picture = Picture(*editor_);
    const QColor line = MarkOutline(editor_->palette(), role);
    const QRect first = editor_->characterRect(4);
    const QRect last = editor_->characterRect(6);
    QVERIFY(!first.isEmpty() && !last.isEmpty());
    // The line lies inside the character's rectangle, along its lowest rows. With two rows the
    // allowed y values are bottom - 1 and bottom; with one row, bottom alone.
    const int bottom = first.bottom();
    const int rows = role == TextMarkRole::Place ? 2 : 1;
    int drawn = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(x, y) == line) {
                ++drawn;
                QVERIFY2(x >= first.left() - 1 && x <= last.right() + 1 && y > bottom - rows &&
                             y <= bottom,
                         qPrintable(QString("line at %1,%2").arg(x).arg(y)));
            }
        }
    }
    const int width = last.right() - first.left() + 1;
    if (role == TextMarkRole::Place) {
        // Both rows must be solid, with up to two columns missing at the ends. For a token 20
        // pixels wide that means at least 36 pixels.
        QVERIFY2(drawn >= 2 * (width - 2), qPrintable(QString::number(drawn)));
    } else {
        // Dashed: three pixels of every five.
        QVERIFY2(drawn >= width / 2 && drawn <= width * 3 / 5 + 3,
                 qPrintable(QString::number(drawn)));
    }
}

void LineEditorMarksTest::keysStepThroughTheMarks_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("selectFirst"); // "1 2" selected from the cursor
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("taken"); // whether the editor took the last key
    // In "1 2 2 0 3 0".
    QTest::newRow("F8 goes to the first mark")
        << "4-5 place;8-9 context;" << 0 << false << "F8" << 4 << true;
    QTest::newRow("F8 again goes to the next")
        << "4-5 place;8-9 context;" << 0 << false << "F8 F8" << 8 << true;
    QTest::newRow("F8 after the last goes round to the first")
        << "4-5 place;8-9 context;" << 8 << false << "F8" << 4 << true;
    QTest::newRow("Shift+F8 goes to the previous mark")
        << "4-5 place;8-9 context;" << 8 << false << "Shift+F8" << 4 << true;
    QTest::newRow("Shift+F8 before the first goes round to the last")
        << "4-5 place;8-9 context;" << 4 << false << "Shift+F8" << 8 << true;
    // Going back looks for a start before the cursor. The mark around byte 5 starts at 2, so its
    // own start is the first stop.
    QTest::newRow("Shift+F8 inside a mark goes to its start")
        << "2-7 place;" << 5 << false << "Shift+F8" << 2 << true;
    QTest::newRow("marks listed out of order are visited in text order")
        << "10-11 place;2-3 context;6-7 context;" << 0 << false << "F8 F8 F8" << 10 << true;
    // The starts are 4, 4 and 10. If the two marks at 4 were separate stops, the second F8 would
    // stay at 4 and not reach 10.
    QTest::newRow("marks that start together are one stop")
        << "4-9 context;4-5 place;10-11 context;" << 0 << false << "F8 F8" << 10 << true;
    // The mark at 8 is empty and passed over, so no start follows the cursor and F8 goes round to
    // 4, where it already is. The key still counts as taken though nothing moves.
    QTest::newRow("an empty mark is no stop")
        << "4-5 place;8-8 place;" << 4 << false << "F8" << 4 << true;
    QTest::newRow("the selection goes") << "4-5 place;" << 0 << true << "F8" << 4 << true;
    // With no marks the key is left unaccepted, so it can go on to the parent widget.
    QTest::newRow("without marks nothing happens") << "" << 3 << false << "F8" << 3 << false;
    QTest::newRow("without marks Shift+F8 does nothing either")
        << "" << 3 << false << "Shift+F8" << 3 << false;
    QTest::newRow("Ctrl+F8 is no mark key")
        << "4-5 place;" << 0 << false << "Ctrl+F8" << 0 << false;
}

void LineEditorMarksTest::keysStepThroughTheMarks()
{
    QFETCH(QString, marks);
    QFETCH(int, cursor);
    QFETCH(bool, selectFirst);
    QFETCH(QString, keys);
    QFETCH(int, expected);
    QFETCH(bool, taken);
    show("1 2 2 0 3 0");
    editor_->setMarks(MarksOf(marks));
    if (selectFirst) {
        // The three bytes from the cursor are "1 2"; the step must then drop this selection and
        // not extend it to the mark.
        editor_->setSelection(std::size_t(cursor), std::size_t(cursor) + 3);
    } else {
        editor_->setCursorPosition(std::size_t(cursor));
    }
    bool tookLast = false;
    for (const QString& key : keys.split(' ')) {
        // Overwritten on each pass, so it ends up holding the answer to the last key.
        tookLast = Press(*editor_, key);
    }
    QCOMPARE(editor_->cursorPosition(), std::size_t(expected));
    QCOMPARE(tookLast, taken);
    if (taken) {
        QVERIFY(!editor_->hasSelectedText());
    }
    QCOMPARE(editor_->marks().size(), MarksOf(marks).size()); // the marks stay
}

// Two marks megabytes apart: one key goes from the one to the other and shows it whole.
void LineEditorMarksTest::keyBringsAFarMarkIntoView()
{
    const std::string text = CountingText(kLargeBytes);
    show(text);
    const std::size_t nearEnd = text.rfind(' ', text.size() - 40) + 1;
    const std::size_t nearEndStop = text.find(' ', nearEnd);
    // The first mark starts where the cursor is, so F8 has to go to the far one and Shift+F8 has
    // to come back to this one.
    editor_->setMarks({{0, 1, TextMarkRole::Place}, {nearEnd, nearEndStop, TextMarkRole::Context}});
    editor_->setCursorPosition(0);
    Picture(*editor_);
    QVERIFY(Press(*editor_, "F8"));
    // Has the editor draw after the key, before the rectangles are asked for, so they are those of
    // the view the user would see.
    Picture(*editor_);
    QCOMPARE(editor_->cursorPosition(), nearEnd);
    QVERIFY(!editor_->characterRect(nearEnd).isEmpty());
    QVERIFY(!editor_->characterRect(nearEndStop - 1).isEmpty());
    QVERIFY(Press(*editor_, "Shift+F8"));
    Picture(*editor_);
    QCOMPARE(editor_->cursorPosition(), std::size_t{0});
    QVERIFY(!editor_->characterRect(0).isEmpty());
}

// F8 and Shift+F8 are none of the platform's standard keys, and QLineEdit leaves them to its
// parent, so giving them to the marks takes nothing a user knows from a field.
void LineEditorMarksTest::markKeysAreFreeForTheEditor()
{
    const QKeySequence keys[] = {QKeySequence(Qt::Key_F8),
                                 QKeySequence(Qt::ShiftModifier | Qt::Key_F8)};
    // Walks the standard keys by their enum values, from the one after UnknownKey up to Cancel.
    // The bindings are those of the platform the test runs on.
    for (int standard = QKeySequence::UnknownKey + 1; standard <= QKeySequence::Cancel;
         ++standard) {
        const QList<QKeySequence> bound =
            QKeySequence::keyBindings(QKeySequence::StandardKey(standard));
        for (const QKeySequence& key : keys) {
            QVERIFY2(!bound.contains(key), qPrintable(key.toString() + " is a standard key"));
        }
    }
    // A plain QLineEdit as the reference. Its cursor stands in the middle of the text, so a move
    // in either direction would show.
    QLineEdit peer("1 2 2 0 3 0");
    peer.setCursorPosition(4);
    peer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&peer));
    for (const QString& key : {QString("F8"), QString("Shift+F8")}) {
        QVERIFY2(!Press(peer, key), qPrintable(key));
        QCOMPARE(peer.cursorPosition(), 4);
        QCOMPARE(peer.text(), QString("1 2 2 0 3 0"));
    }
}

// Makes the QApplication that widgets need and runs the slots. The class with Q_OBJECT is defined
// in this source file, so moc's output for it has to be included here, after the class.
QTEST_MAIN(LineEditorMarksTest)
#include "line_editor_marks_test.moc"
