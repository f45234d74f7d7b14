// The line editor where a QLineEdit cannot be its only judge: a text of 100 MB edited and read
// back, UTF-8 with multibyte characters and combining marks, text that is not UTF-8, input
// method events and queries on a large text, the size hint, and characters a tree text
// refuses. Where a QLineEdit does answer (cursor moves over clusters, Backspace and Delete,
// input methods, size hints, control characters), each row also runs on a QLineEdit holding
// the same text, which must agree with the row; so a row cannot expect what the platform's
// own field would not do. Some rows are judged by QLineEdit alone, step by step: undo and
// redo of merged runs with typing after them, word moves over every punctuation mark, and the
// view of texts longer than what the editor lays out at once. Others have no such judge: the
// cursor after a redo, which QLineEdit's leaves past the end of its text, and a long text
// stepped through a key at a time. Offscreen; keys and input-method events go through
// QApplication.

#include "editor/line_editor.h"
#include "support/counting_text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QtTest>

namespace {

// Where the builds are slow, a tenth of the size still takes the text far past what any view or
// layout could hold.
constexpr std::size_t kLargeBytes = LargeTextBytes(100'000'000);

const std::string& LargeText()
{
    static const std::string text = CountingText(kLargeBytes);
    return text;
}

// "equal", or where the two texts part, for a failure message that stays short.
std::string Difference(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return "equal";
    }
    const auto [a, e] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(a - actual.begin());
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at) + ": '" +
           std::string(actual.substr(at, 16)) + "' instead of '" +
           std::string(expected.substr(at, 16)) + "'";
}

QString FromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(const std::string& text)
{
    return {text.data(), static_cast<qsizetype>(text.size())};
}

// The QLineEdit position of a byte offset into `utf8`.
int Utf16Position(const QByteArray& utf8, qsizetype byteOffset)
{
    return static_cast<int>(QString::fromUtf8(utf8.left(byteOffset)).size());
}

// One input-method event: a preedit string, or a commit string replacing `replaceLength`
// UTF-16 units from `replaceFrom` relative to the cursor.
struct InputMethodStep {
    QString preedit;
    QString commit;
    int replaceFrom = 0;
    int replaceLength = 0;
};
using InputMethodSteps = QList<InputMethodStep>;

void Send(QWidget* field, const InputMethodStep& step)
{
    QList<QInputMethodEvent::Attribute> attributes;
    if (!step.preedit.isEmpty()) {
        attributes.append({QInputMethodEvent::Cursor, static_cast<int>(step.preedit.size()), 1});
    }
    QInputMethodEvent event(step.preedit, attributes);
    if (!step.commit.isEmpty() || step.replaceLength != 0 || step.preedit.isEmpty()) {
        event.setCommitString(step.commit, step.replaceFrom, step.replaceLength);
    }
    QApplication::sendEvent(field, &event);
}

// Asks `field` as an input method does, with a query event.
QVariant Query(QWidget* field, Qt::InputMethodQuery query)
{
    QInputMethodQueryEvent event(query);
    QApplication::sendEvent(field, &event);
    return event.value(query);
}

// Shows `field` at the size of the window's fields without making it active; whether it came
// up.
bool ShowAsInTheWindow(QWidget& field)
{
    field.setFixedSize(121, 21);
    field.setAttribute(Qt::WA_ShowWithoutActivating);
    field.show();
    return QTest::qWaitForWindowExposed(&field);
}

// How a row's text reaches the field.
enum class Way { SetText, Insert, Paste, InputMethod };

} // namespace

Q_DECLARE_METATYPE(InputMethodSteps)
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Way)

class LineEditorTest : public QObject {
    Q_OBJECT

private slots:
    void oneLayoutPerKey_data();
    void oneLayoutPerKey();
    void largeTextEditedAndReadBack_data();
    void largeTextEditedAndReadBack();
    void keysOverMultibyteText_data();
    void keysOverMultibyteText();
    void invalidUtf8BecomesReplacementCharacters_data();
    void invalidUtf8BecomesReplacementCharacters();
    void inputMethodEvents_data();
    void inputMethodEvents();
    void surroundingTextIsAWindow_data();
    void surroundingTextIsAWindow();
    void sizeHintAsQLineEdit_data();
    void sizeHintAsQLineEdit();
    void refusedCharactersKeptAsTheyAre_data();
    void refusedCharactersKeptAsTheyAre();
    void pasteDropsTrailingLineBreaks_data();
    void pasteDropsTrailingLineBreaks();
    void editsAndUndoAsQLineEdit_data();
    void editsAndUndoAsQLineEdit();
    void redoKeepsTheCursorInTheText_data();
    void redoKeepsTheCursorInTheText();
    void wordMovesOverPunctuationAsQLineEdit_data();
    void wordMovesOverPunctuationAsQLineEdit();
    void longTextViewAsQLineEdit_data();
    void longTextViewAsQLineEdit();
    void longTextSteppedRightKeepsItsPlace();
    void longRightToLeftTextGoesLeftToRight();
    void dragPastTheRightEdgeScrollsOn_data();
    void dragPastTheRightEdgeScrollsOn();
};

// A key, the input method's queries that follow it and the paint share one layout of the
// visible slice, wherever the cursor stands in a large text.
void LineEditorTest::oneLayoutPerKey_data()
{
    QTest::addColumn<double>("where");
    QTest::addColumn<int>("key");
    QTest::newRow("a digit at the end") << 1.0 << int(Qt::Key_5);
    QTest::newRow("a backspace at the end") << 1.0 << int(Qt::Key_Backspace);
    QTest::newRow("a digit in the middle") << 0.5 << int(Qt::Key_5);
    QTest::newRow("a cursor move in the middle") << 0.5 << int(Qt::Key_Left);
}

void LineEditorTest::oneLayoutPerKey()
{
    QFETCH(double, where);
    QFETCH(int, key);
    LineEditor editor;
    editor.setFixedSize(121, 21);
    editor.setText(std::string_view(LargeText()).substr(0, 1'000'000));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setCursorPosition(static_cast<std::size_t>(where * 1'000'000));
    editor.grab();
    const std::size_t before = LineEditor::layoutsMade();
    QTest::keyClick(&editor, Qt::Key(key));
    for (const Qt::InputMethodQuery query :
         {Qt::ImCursorRectangle, Qt::ImAnchorRectangle, Qt::ImSurroundingText}) {
        Query(&editor, query);
    }
    editor.grab();
    // A change of the text needs its layout; a cursor move needs one only where the view
    // moves its anchor.
    const std::size_t layouts = LineEditor::layoutsMade() - before;
    if (key == Qt::Key_Left) {
        QVERIFY2(layouts <= 1, qPrintable(QString::number(layouts)));
    } else {
        QCOMPARE(layouts, std::size_t{1});
    }
}

void LineEditorTest::largeTextEditedAndReadBack_data()
{
    QTest::addColumn<double>("where");
    QTest::newRow("at the start") << 0.0;
    QTest::newRow("in the middle") << 0.5;
    QTest::newRow("at the end") << 1.0;
}

// Types two characters and takes one back, then selects three characters with Shift+Right
// and deletes them; the text read back must be the large text with exactly that change.
void LineEditorTest::largeTextEditedAndReadBack()
{
    QFETCH(double, where);
    const std::string& text = LargeText();
    LineEditor editor;
    editor.show();
    editor.setText(text);
    QCOMPARE(editor.buffer().size(), text.size());
    QVERIFY2(editor.text() == text, Difference(editor.text(), text).c_str());

    const auto position = static_cast<std::size_t>(where * static_cast<double>(text.size()));
    editor.setCursorPosition(position);
    QCOMPARE(editor.cursorPosition(), position);
    QTest::keyClicks(&editor, "x7");
    QTest::keyClick(&editor, Qt::Key_Backspace);
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    }
    QTest::keyClick(&editor, Qt::Key_Delete);

    std::string expected = text;
    expected.insert(position, "x");
    expected.erase(position + 1, 3);
    QCOMPARE(editor.cursorPosition(), position + 1);
    QCOMPARE(editor.buffer().size(), expected.size());
    const std::string back = editor.text();
    QVERIFY2(back == expected, Difference(back, expected).c_str());
    const std::size_t from = position > 10 ? position - 10 : 0;
    QCOMPARE(editor.buffer().read(from, position + 1), expected.substr(from, position + 1 - from));
}

void LineEditorTest::keysOverMultibyteText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("cursor"); // bytes, before the key
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("cursorAfter"); // bytes
    QTest::addColumn<QByteArray>("selected");

    const QByteArray accented = "ae\xCC\x81z";                  // a, e + COMBINING ACUTE, z
    const QByteArray twoMarks = "e\xCC\x81\xCC\xA3.";           // e + acute + dot below
    const QByteArray flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xBF"; // two regional indicators
    const QByteArray technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"; // ZWJ
    const QByteArray jamo = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";  // a syllable in three jamo
    const QByteArray czech = "\xC5\xBElu\xC5\xA5 k\xC5\xAF\xC5\x88"; // "žluť kůň"
    const QByteArray smiley = "a\xF0\x9F\x98\x80"
                              "b";
    const Qt::KeyboardModifiers none = Qt::NoModifier;

    QTest::newRow("right steps over a combining mark")
        << accented << 1 << Qt::Key_Right << none << accented << 4 << QByteArray();
    QTest::newRow("left steps over a combining mark")
        << accented << 4 << Qt::Key_Left << none << accented << 1 << QByteArray();
    QTest::newRow("right steps over two combining marks")
        << twoMarks << 0 << Qt::Key_Right << none << twoMarks << 5 << QByteArray();
    QTest::newRow("right steps over a flag")
        << flag << 0 << Qt::Key_Right << none << flag << 8 << QByteArray();
    QTest::newRow("left steps over a joined emoji sequence")
        << technologist << 11 << Qt::Key_Left << none << technologist << 0 << QByteArray();
    QTest::newRow("right steps over a syllable of jamo")
        << jamo << 0 << Qt::Key_Right << none << jamo << 9 << QByteArray();
    QTest::newRow("right steps over a two-byte letter")
        << czech << 0 << Qt::Key_Right << none << czech << 2 << QByteArray();
    QTest::newRow("shift right selects a whole cluster")
        << accented << 1 << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ShiftModifier) << accented
        << 4 << QByteArray("e\xCC\x81");
    QTest::newRow("shift left selects a whole flag")
        << flag << 8 << Qt::Key_Left << Qt::KeyboardModifiers(Qt::ShiftModifier) << flag << 0
        << flag;
    QTest::newRow("end goes past the last multibyte letter")
        << czech << 0 << Qt::Key_End << none << czech << 12 << QByteArray();
    QTest::newRow("word move lands after the first word and its space")
        << czech << 0 << Qt::Key_Right << Qt::KeyboardModifiers(Qt::ControlModifier) << czech << 7
        << QByteArray();
    QTest::newRow("backspace takes one code point of a cluster")
        << accented << 4 << Qt::Key_Backspace << none << QByteArray("aez") << 2 << QByteArray();
    QTest::newRow("backspace takes a four-byte character whole")
        << smiley << 5 << Qt::Key_Backspace << none << QByteArray("ab") << 1 << QByteArray();
    QTest::newRow("backspace takes a two-byte letter whole")
        << czech << 2 << Qt::Key_Backspace << none << czech.mid(2) << 0 << QByteArray();
    QTest::newRow("delete takes the whole cluster")
        << accented << 1 << Qt::Key_Delete << none << QByteArray("az") << 1 << QByteArray();
    QTest::newRow("delete takes a flag whole")
        << flag + "x" << 0 << Qt::Key_Delete << none << QByteArray("x") << 0 << QByteArray();
    QTest::newRow("delete takes a joined emoji sequence whole")
        << technologist << 0 << Qt::Key_Delete << none << QByteArray() << 0 << QByteArray();
    QTest::newRow("word move left over a multibyte word")
        << czech << 12 << Qt::Key_Left << Qt::KeyboardModifiers(Qt::ControlModifier) << czech << 7
        << QByteArray();
    QTest::newRow("word deletion back takes a multibyte word")
        << czech << 12 << Qt::Key_Backspace << Qt::KeyboardModifiers(Qt::ControlModifier)
        << czech.left(7) << 7 << QByteArray();
    QTest::newRow("word deletion forward takes a word with a combining mark")
        << QByteArray("cafe\xCC\x81 au") << 0 << Qt::Key_Delete
        << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray("au") << 0 << QByteArray();
    QTest::newRow("shift end selects to the end over clusters")
        << accented + flag << 1 << Qt::Key_End << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << accented + flag << 13 << QByteArray("e\xCC\x81z") + flag;
    QTest::newRow("typing after a multibyte letter")
        << czech << 2 << Qt::Key_A << none << QByteArray("\xC5\xBE") + "a" + czech.mid(2) << 3
        << QByteArray();
}

void LineEditorTest::keysOverMultibyteText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, cursor);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QByteArray, after);
    QFETCH(int, cursorAfter);
    QFETCH(QByteArray, selected);

    QLineEdit peer;
    peer.setText(FromUtf8(text));
    peer.setCursorPosition(Utf16Position(text, cursor));
    QTest::keyClick(&peer, key, modifiers);
    QVERIFY2(peer.text() == FromUtf8(after) &&
                 peer.cursorPosition() == Utf16Position(after, cursorAfter) &&
                 peer.selectedText() == FromUtf8(selected),
             "QLineEdit disagrees with the row");

    LineEditor editor;
    editor.setText(View(text));
    editor.setCursorPosition(static_cast<std::size_t>(cursor));
    QTest::keyClick(&editor, key, modifiers);
    QCOMPARE(Bytes(editor.text()), after);
    QCOMPARE(editor.cursorPosition(), static_cast<std::size_t>(cursorAfter));
    QCOMPARE(Bytes(editor.selectedText()), selected);
}

void LineEditorTest::invalidUtf8BecomesReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z");
    QTest::newRow("two-byte sequence cut at the end") << QByteArray("a\xC3");
    QTest::newRow("three-byte sequence cut short") << QByteArray("a\xE2\x82z");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAFz");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80z");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80z");
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80z");
    QTest::newRow("bytes that never occur") << QByteArray("\xFE\xFFz");
    QTest::newRow("invalid between valid letters") << QByteArray("\xC5\xBE\xFF\xC5\xAF");
}

// The text becomes what QString::fromUtf8 makes of the same bytes, as the field's old
// QLineEdit made of them, and stays valid UTF-8 for every reader.
void LineEditorTest::invalidUtf8BecomesReplacementCharacters()
{
    QFETCH(QByteArray, bytes);
    const QByteArray expected = QString::fromUtf8(bytes).toUtf8();
    QVERIFY(expected.contains("\xEF\xBF\xBD"));
    LineEditor editor;
    editor.setText(View(bytes));
    QCOMPARE(Bytes(editor.text()), expected);
    QCOMPARE(editor.cursorPosition(), static_cast<std::size_t>(expected.size()));
    QTest::keyClick(&editor, Qt::Key_Home);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(Bytes(editor.selectedText()), QString(FromUtf8(expected).at(0)).toUtf8());
}

void LineEditorTest::inputMethodEvents_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("cursor"); // bytes
    QTest::addColumn<InputMethodSteps>("steps");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("cursorAfter"); // bytes

    const QByteArray czech = "k\xC5\xAF\xC5\x88"; // "kůň"
    QTest::newRow("commit string at the cursor")
        << QByteArray("ab") << 1 << InputMethodSteps{{"", "\xC5\xBE"}}
        << QByteArray("a\xC5\xBE"
                      "b")
        << 3;
    QTest::newRow("preedit alone leaves the text as it was")
        << QByteArray("ab") << 1 << InputMethodSteps{{"ka", ""}} << QByteArray("ab") << 1;
    QTest::newRow("preedit then commit")
        << QByteArray("ab") << 2 << InputMethodSteps{{"k", ""}, {"ka", ""}, {"", "\xE3\x81\x8B"}}
        << QByteArray("ab\xE3\x81\x8B") << 5;
    QTest::newRow("preedit cancelled by an empty commit")
        << QByteArray("ab") << 1 << InputMethodSteps{{"ka", ""}, {"", ""}} << QByteArray("ab") << 1;
    QTest::newRow("commit replaces the character before the cursor")
        << QByteArray("abc") << 2 << InputMethodSteps{{"", "X", -1, 1}} << QByteArray("aXc") << 2;
    QTest::newRow("commit replaces the character after the cursor")
        << QByteArray("abc") << 1 << InputMethodSteps{{"", "X", 0, 1}} << QByteArray("aXc") << 2;
    QTest::newRow("replacement range over multibyte letters")
        << czech << 5 << InputMethodSteps{{"", "un", -2, 2}} << QByteArray("kun") << 3;
    QTest::newRow("replacement that only deletes")
        << czech << 3 << InputMethodSteps{{"", "", -1, 1}} << QByteArray("k\xC5\x88") << 1;
}

void LineEditorTest::inputMethodEvents()
{
    QFETCH(QByteArray, text);
    QFETCH(int, cursor);
    QFETCH(InputMethodSteps, steps);
    QFETCH(QByteArray, after);
    QFETCH(int, cursorAfter);

    QLineEdit peer;
    peer.setText(FromUtf8(text));
    peer.setCursorPosition(Utf16Position(text, cursor));
    for (const InputMethodStep& step : steps) {
        Send(&peer, step);
    }
    QVERIFY2(peer.text() == FromUtf8(after) &&
                 peer.cursorPosition() == Utf16Position(after, cursorAfter),
             qPrintable("QLineEdit disagrees with the row: " + peer.text() + " at " +
                        QString::number(peer.cursorPosition())));

    LineEditor editor;
    editor.setText(View(text));
    editor.setCursorPosition(static_cast<std::size_t>(cursor));
    for (const InputMethodStep& step : steps) {
        Send(&editor, step);
    }
    QCOMPARE(Bytes(editor.text()), after);
    QCOMPARE(editor.cursorPosition(), static_cast<std::size_t>(cursorAfter));
}

void LineEditorTest::surroundingTextIsAWindow_data()
{
    QTest::addColumn<QByteArray>("prefix"); // before the large text
    QTest::addColumn<QByteArray>("unit");   // repeated to make it; empty: counting ASCII
    QTest::addColumn<double>("where");
    const QByteArray czech = QByteArray("\xC5\xBElu\xC5\xA5 ").repeated(1000);
    QTest::newRow("cursor at the start") << QByteArray() << QByteArray() << 0.0;
    QTest::newRow("cursor in the middle") << QByteArray() << QByteArray() << 0.5;
    QTest::newRow("cursor at the end") << QByteArray() << QByteArray() << 1.0;
    QTest::newRow("cursor after multibyte text") << czech << QByteArray() << 0.5;
    // A window cut through a surrogate pair would hand the input method half a character.
    QTest::newRow("cursor amid four-byte characters")
        << QByteArray() << QByteArray("\xF0\x9F\x98\x80") << 0.5;
    QTest::newRow("cursor amid combining marks") << QByteArray() << QByteArray("e\xCC\x81") << 0.5;
}

// An input method asks for the text around the cursor on every cursor move; the answer is a
// window around the cursor, whole characters only, and the positions in it agree with the text.
void LineEditorTest::surroundingTextIsAWindow()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, unit);
    QFETCH(double, where);
    constexpr std::size_t kBytes = 10'000'000;
    const std::string large =
        unit.isEmpty()
            ? CountingText(kBytes)
            : std::string(View(unit.repeated(static_cast<qsizetype>(kBytes) / unit.size())));
    const std::string text = std::string(View(prefix)) + large;
    const std::size_t step = unit.isEmpty() ? 1 : static_cast<std::size_t>(unit.size());
    const auto units = static_cast<std::size_t>(where * static_cast<double>(large.size() / step));
    const std::size_t position = static_cast<std::size_t>(prefix.size()) + units * step;
    LineEditor editor;
    editor.setText(text);
    editor.setCursorPosition(position);

    const QString around = Query(&editor, Qt::ImSurroundingText).toString();
    const int cursor = Query(&editor, Qt::ImCursorPosition).toInt();
    QVERIFY2(around.size() <= 65'536, qPrintable(QString::number(around.size())));
    QVERIFY(around.isValidUtf16());
    QVERIFY(cursor >= 0 && cursor <= around.size());
    const QString before = QString::fromUtf8(text.substr(0, position));
    const QString after = QString::fromUtf8(text.substr(position));
    const qsizetype shown = std::min<qsizetype>(20, std::min(before.size(), after.size()));
    QCOMPARE(around.mid(cursor, 20), after.left(20));
    QCOMPARE(around.left(cursor).right(shown), before.right(shown));
    QVERIFY(before.endsWith(around.left(cursor)));
    QVERIFY(after.startsWith(around.mid(cursor)));
    QCOMPARE(Query(&editor, Qt::ImAnchorPosition).toInt(), cursor);
    const QVariant absolute = Query(&editor, Qt::ImAbsolutePosition);
    if (absolute.isValid()) {
        QCOMPARE(absolute.toLongLong(), static_cast<qlonglong>(before.size()));
    }
    const QString beforeCursor = Query(&editor, Qt::ImTextBeforeCursor).toString();
    const QString afterCursor = Query(&editor, Qt::ImTextAfterCursor).toString();
    QVERIFY(beforeCursor.size() <= 65'536 && afterCursor.size() <= 65'536);
    QVERIFY(beforeCursor.isValidUtf16() && afterCursor.isValidUtf16());
    QVERIFY(before.endsWith(beforeCursor));
    QVERIFY(after.startsWith(afterCursor));
}

void LineEditorTest::sizeHintAsQLineEdit_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize"); // 0: the application's font as it is
    QTest::addColumn<bool>("bold");
    QTest::newRow("application font") << QString() << 0 << false;
    QTest::newRow("the window's font") << "Liberation Sans" << 11 << false;
    QTest::newRow("large font") << "Liberation Sans" << 24 << false;
    QTest::newRow("bold serif") << "Liberation Serif" << 15 << true;
    QTest::newRow("tiny font") << "Liberation Mono" << 6 << false;
}

void LineEditorTest::sizeHintAsQLineEdit()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFont font = QApplication::font();
    if (pixelSize > 0) {
        font = QFont(family);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
    }
    QLineEdit peer;
    peer.setFont(font);
    LineEditor editor;
    editor.setFont(font);
    QCOMPARE(editor.sizeHint(), peer.sizeHint());
    QCOMPARE(editor.minimumSizeHint(), peer.minimumSizeHint());
}

void LineEditorTest::refusedCharactersKeptAsTheyAre_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Way>("way");
    const QString lines = QString::fromUtf8("1 0\n2 0\r\n3\r0");
    const QString controls = QString::fromUtf8("1\t0 \x01\x1F\x7F"
                                               "5 \xC2\x85 0");
    const QString spaces = QString::fromUtf8("1\xC2\xA0"
                                             "0 2\xE2\x80\xAF"
                                             "0 \xE2\x80\xA8");
    QTest::newRow("line breaks pasted") << lines << Way::Paste;
    QTest::newRow("line breaks set") << lines << Way::SetText;
    QTest::newRow("line breaks inserted") << lines << Way::Insert;
    QTest::newRow("tab and control characters pasted") << controls << Way::Paste;
    QTest::newRow("tab and control characters set") << controls << Way::SetText;
    QTest::newRow("no-break spaces and line separator pasted") << spaces << Way::Paste;
    QTest::newRow("no-break spaces from an input method") << spaces << Way::InputMethod;
}

// The text keeps every character, and a copy of it gives them back as they came; a QLineEdit
// does the same.
void LineEditorTest::refusedCharactersKeptAsTheyAre()
{
    QFETCH(QString, text);
    QFETCH(Way, way);
    const QByteArray utf8 = text.toUtf8();
    const auto putInto = [&](QWidget* field, const auto& set, const auto& insert) {
        switch (way) {
        case Way::SetText:
            set();
            break;
        case Way::Insert:
            insert();
            break;
        case Way::Paste:
            QApplication::clipboard()->setText(text);
            QTest::keySequence(field, QKeySequence::Paste);
            break;
        case Way::InputMethod:
            Send(field, {"", text});
            break;
        }
    };

    QLineEdit peer;
    peer.setMaxLength(INT_MAX);
    putInto(
        &peer, [&] { peer.setText(text); }, [&] { peer.insert(text); });
    QVERIFY2(peer.text() == text, "QLineEdit disagrees with the row");

    LineEditor editor;
    putInto(
        &editor, [&] { editor.setText(View(utf8)); }, [&] { editor.insert(text); });
    QCOMPARE(Bytes(editor.text()), utf8);
    QCOMPARE(editor.cursorPosition(), static_cast<std::size_t>(utf8.size()));

    QApplication::clipboard()->clear();
    QTest::keySequence(&editor, QKeySequence::SelectAll);
    QCOMPARE(Bytes(editor.selectedText()), utf8);
    QTest::keySequence(&editor, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void LineEditorTest::pasteDropsTrailingLineBreaks_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after"); // pasted into "5 0 " with the cursor at its end
    QTest::addColumn<bool>("primary");  // from the primary selection by a middle click
    for (const bool primary : {false, true}) {
        const char* from = primary ? "primary selection" : "clipboard";
        QTest::addRow("%s: a line feed at the end", from) << "1 0\n"
                                                          << "5 0 1 0" << primary;
        QTest::addRow("%s: a carriage return and line feed at the end", from)
            << "1 0\r\n"
            << "5 0 1 0" << primary;
        QTest::addRow("%s: a run of line breaks at the end", from) << "1 0\r\n\n\r\r\n"
                                                                   << "5 0 1 0" << primary;
        QTest::addRow("%s: line breaks inside are kept", from) << "1\n0\r\n2\n"
                                                               << "5 0 1\n0\r\n2" << primary;
        QTest::addRow("%s: a line break first is kept", from) << "\n1 0"
                                                              << "5 0 \n1 0" << primary;
        QTest::addRow("%s: spaces after the line break are kept", from) << "1 0\n "
                                                                        << "5 0 1 0\n " << primary;
        QTest::addRow("%s: nothing but line breaks pastes nothing", from) << "\r\n\n"
                                                                          << "5 0 " << primary;
    }
}

// A line copied from a terminal or a file ends with a line break, which would make the tree's
// last number bad: the paste leaves it out, and keeps every other character.
void LineEditorTest::pasteDropsTrailingLineBreaks()
{
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(bool, primary);
    QClipboard* clipboard = QApplication::clipboard();
    if (primary && !clipboard->supportsSelection()) {
        QSKIP("this platform has no primary selection (the X11 run has one)");
    }
    LineEditor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setText("5 0 ");
    clipboard->setText(pasted, primary ? QClipboard::Selection : QClipboard::Clipboard);
    if (primary) {
        QTest::mouseClick(&editor, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 10));
    } else {
        QTest::keySequence(&editor, QKeySequence::Paste);
    }
    QCOMPARE(QString::fromStdString(editor.text()), after);
    QCOMPARE(editor.cursorPosition(), editor.buffer().size());
    QCOMPARE(editor.isUndoAvailable(), after != "5 0 ");
}

// What a field shows of its state, in QLineEdit's terms (UTF-16 positions).
QString Describe(const QLineEdit& edit)
{
    return QString("'%1' cursor %2 selected '%3' undo %4 redo %5")
        .arg(edit.text())
        .arg(edit.cursorPosition())
        .arg(edit.selectedText())
        .arg(edit.isUndoAvailable())
        .arg(edit.isRedoAvailable());
}

QString Describe(const LineEditor& edit)
{
    const QByteArray text = Bytes(edit.text());
    return QString("'%1' cursor %2 selected '%3' undo %4 redo %5")
        .arg(FromUtf8(text))
        .arg(Utf16Position(text, static_cast<qsizetype>(edit.cursorPosition())))
        .arg(FromUtf8(Bytes(edit.selectedText())))
        .arg(edit.isUndoAvailable())
        .arg(edit.isRedoAvailable());
}

// Plays `keys` on `field`: each entry is text to type after "type ", "Undo" or "Redo" (the
// platform's keys for them), or a key sequence in QKeySequence's portable form ("Shift+Left").
void Play(QWidget* field, const QStringList& keys)
{
    for (const QString& key : keys) {
        if (key.startsWith("type ")) {
            for (const QChar c : key.mid(5)) {
                if (c.unicode() < 0x80) {
                    QTest::keyClick(field, c.toLatin1());
                } else {
                    // A key that only gives text, as a keyboard layout's letter does.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(field, &press);
                    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(field, &release);
                }
            }
        } else if (key == "Undo" || key == "Redo") {
            // The platform's own keys: Ctrl+Y redoes with the Windows bindings only.
            QTest::keySequence(field, key == "Undo" ? QKeySequence::Undo : QKeySequence::Redo);
        } else {
            QTest::keySequence(field, QKeySequence(key));
        }
    }
}

void LineEditorTest::editsAndUndoAsQLineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys"); // played with the cursor at the end of the text
    QTest::addColumn<QString>("after");    // the text after them

    QTest::newRow("undo of a run of backspaces brings back every character in order")
        << "1 2 3 4" << QStringList{"Backspace", "Backspace", "Backspace", "Undo"} << "1 2 3 4";
    QTest::newRow("undo of a run of deletes brings back every character in order")
        << "1 2 3 4" << QStringList{"Home", "Delete", "Delete", "Delete", "Undo"} << "1 2 3 4";
    QTest::newRow("undo of deletes in the middle")
        << "10 20 30" << QStringList{"Home", "Right", "Right", "Delete", "Delete", "Delete", "Undo"}
        << "10 20 30";
    QTest::newRow("undo of backspaces over multibyte letters")
        << "žluť kůň" << QStringList{"Backspace", "Backspace", "Backspace", "Backspace", "Undo"}
        << "žluť kůň";
    QTest::newRow("undo of deletes over multibyte letters")
        << "žluť kůň" << QStringList{"Home", "Delete", "Delete", "Delete", "Undo"} << "žluť kůň";
    QTest::newRow("redo of a run of backspaces")
        << "1 2 3 4" << QStringList{"Backspace", "Backspace", "Backspace", "Undo", "Redo"}
        << "1 2 ";
    QTest::newRow("redo of a run of deletes")
        << "1 2 3 4" << QStringList{"Home", "Delete", "Delete", "Undo", "Redo"} << "2 3 4";
    QTest::newRow("typing after an undo at the end")
        << "1 2" << QStringList{"type  3 0", "Undo", "type 7"} << "1 27";
    QTest::newRow("typing after a redo at the end")
        << "1 2" << QStringList{"type  3", "Undo", "Redo", "type 7"} << "1 2 37";
    QTest::newRow("typing after the undo of a backspace")
        << "1 2 3" << QStringList{"Backspace", "Backspace", "Undo", "type 9"} << "1 2 39";
    QTest::newRow("typing after the undo of a delete")
        << "1 2 3" << QStringList{"Home", "Delete", "Delete", "Undo", "type 9"} << "91 2 3";
    QTest::newRow("typing after the redo of a backspace")
        << "1 2 3" << QStringList{"Backspace", "Undo", "Redo", "type 9"} << "1 2 9";
    QTest::newRow("typing after the redo of a delete")
        << "1 2 3" << QStringList{"Home", "Delete", "Undo", "Redo", "type 9"} << "9 2 3";
    QTest::newRow("typing after the undo of a removed selection")
        << "1 2 3" << QStringList{"Shift+Left", "Shift+Left", "Backspace", "Undo", "type 9"}
        << "1 29";
    QTest::newRow("undo twice and redo twice at the end, then typing")
        << "1" << QStringList{"type  2", "Left", "type 3", "Undo", "Undo", "Redo", "Redo", "type 4"}
        << "1 342";
    QTest::newRow("undo and redo after typing in the middle, then typing")
        << "1 2" << QStringList{"Left", "type 5", "Undo", "Redo", "type 6"} << "1 562";
    QTest::newRow("undo after a multibyte letter typed at the start, then typing")
        << "ab" << QStringList{"Home", "type ž", "Undo", "type c"} << "cab";
}

// Each row runs on a QLineEdit too: after every key both show the same text, cursor,
// selection and undo state.
void LineEditorTest::editsAndUndoAsQLineEdit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QFETCH(QString, after);

    QLineEdit peer;
    peer.setText(text);
    LineEditor editor;
    editor.setText(text.toStdString());
    QStringList done;
    for (const QString& key : keys) {
        done << key;
        Play(&peer, {key});
        Play(&editor, {key});
        QCOMPARE(Describe(editor) + " after " + done.join(", "),
                 Describe(peer) + " after " + done.join(", "));
    }
    QCOMPARE(peer.text(), after);
    QCOMPARE(QString::fromStdString(editor.text()), after);
}

void LineEditorTest::redoKeepsTheCursorInTheText_data()
{
    QTest::addColumn<QString>("typed"); // first, then the cursor moved away and back
    // The group after the redone one was noted one character past the place where its typing
    // began, which the text after the redo does not reach. (QLineEdit puts its cursor there,
    // past the end of its text.)
    QTest::newRow("after a letter") << "a";
    QTest::newRow("after a two-byte letter") << QString::fromUtf8("\u017E");
}

void LineEditorTest::redoKeepsTheCursorInTheText()
{
    QFETCH(QString, typed);
    LineEditor editor;
    Play(&editor, {"type " + typed, "Left", "Right", "type b", "Undo", "Undo", "Redo"});
    QCOMPARE(QString::fromStdString(editor.text()), typed);
    QCOMPARE(editor.cursorPosition(), editor.text().size());
    QCOMPARE(editor.selectionStart(), editor.text().size());
}

void LineEditorTest::wordMovesOverPunctuationAsQLineEdit_data()
{
    QTest::addColumn<QString>("text");
    // Every printable ASCII character that is not a letter, a digit or a space, each between
    // words, doubled, and at both ends.
    const QString punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    for (const QChar c : punctuation) {
        const QString p(c);
        QTest::addRow("words around '%s'", qPrintable(p))
            << p + "ab" + p + "cd " + p + p + " 1" + p + "2 " + p + " x" + p;
    }
    QTest::newRow("dollar numbers") << "$FF 0x1f $ab$cd 1 $";
    QTest::newRow("colons and digits") << "12:30 a:b :: 4:";
    QTest::newRow("runs of mixed separators") << "a.,;b -+= c ([{d}]) e";
}

// From both ends, word by word, moving, selecting and deleting: every stop agrees with
// QLineEdit's.
void LineEditorTest::wordMovesOverPunctuationAsQLineEdit()
{
    QFETCH(QString, text);
    const auto both = [&](const QString& start, const QString& key, int times) {
        QLineEdit peer;
        peer.setText(text);
        LineEditor editor;
        editor.setText(text.toStdString());
        Play(&peer, {start});
        Play(&editor, {start});
        for (int i = 0; i < times; ++i) {
            Play(&peer, {key});
            Play(&editor, {key});
            QCOMPARE(Describe(editor) + " after " + key + " " + QString::number(i + 1),
                     Describe(peer) + " after " + key + " " + QString::number(i + 1));
        }
    };
    const int words = static_cast<int>(text.size()) + 1;
    const std::pair<const char*, const char*> walks[] = {
        {"Home", "Ctrl+Right"},     {"End", "Ctrl+Left"},      {"Home", "Ctrl+Shift+Right"},
        {"End", "Ctrl+Shift+Left"}, {"End", "Ctrl+Backspace"}, {"Home", "Ctrl+Delete"}};
    for (const auto& [start, key] : walks) {
        both(start, key, words);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    for (int from = 1; from < text.size(); from += 3) {
        // From inside the text: the first stop each way.
        QLineEdit peer;
        peer.setText(text);
        peer.setCursorPosition(from);
        LineEditor editor;
        editor.setText(text.toStdString());
        editor.setCursorPosition(static_cast<std::size_t>(from));
        for (const QString key : {"Ctrl+Right", "Ctrl+Left", "Ctrl+Left"}) {
            Play(&peer, {key});
            Play(&editor, {key});
            QCOMPARE(Describe(editor) + " from " + QString::number(from),
                     Describe(peer) + " from " + QString::number(from));
        }
    }
}

void LineEditorTest::longTextViewAsQLineEdit_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QStringList>("steps"); // key sequences, "click x", "drag x1 x2"
    QTest::addColumn<QString>("unit");      // repeated into the text; counting digits if empty
    for (const int bytes : {5'000, 70'000}) {
        const QByteArray size = QByteArray::number(bytes);
        QTest::addRow("%s bytes: end", size.constData())
            << bytes << QStringList{"End"} << QString();
        QTest::addRow("%s bytes: end, home", size.constData())
            << bytes << QStringList{"End", "Home"} << QString();
        QTest::addRow("%s bytes: end, clicks", size.constData())
            << bytes << QStringList{"End", "click 10", "click 60", "click 110", "click 3"}
            << QString();
        QTest::addRow("%s bytes: end, drag to the left", size.constData())
            << bytes << QStringList{"End", "drag 100 20"} << QString();
        QTest::addRow("%s bytes: end, home, drag to the right", size.constData())
            << bytes << QStringList{"End", "Home", "drag 20 100"} << QString();
        QTest::addRow("%s bytes: home, clicks", size.constData())
            << bytes << QStringList{"Home", "click 30", "click 90"} << QString();
        QTest::addRow("%s bytes: end, steps back, click", size.constData())
            << bytes << QStringList{"End", "Ctrl+Left", "Ctrl+Left", "Left", "click 50"}
            << QString();
        QTest::addRow("%s bytes: end, select to the start, right", size.constData())
            << bytes << QStringList{"End", "Shift+Home", "Right", "click 70"} << QString();
    }
    // The view measures the text before a far jump's cursor, and lays out first as much
    // after the anchor as most texts need: characters much wider than digits, and more bytes
    // a pixel than that guess holds. (In a text of combining marks, QLineEdit's clicks miss.)
    for (const auto& [name, unit, clicks] :
         {std::tuple{"wide characters", u"WM ", true},
          std::tuple{"CJK characters", u"\u4E2D\u6587 ", true},
          std::tuple{"combining marks", u"a\u0308\u0323 ", false}}) {
        const QString text = QString::fromUtf16(unit);
        QTest::addRow("%s: end, steps back", name)
            << 5'000 << QStringList{"End", "Ctrl+Left", "Ctrl+Left", "Left"} << text;
        QTest::addRow("%s: end, home, steps on", name)
            << 5'000 << QStringList{"End", "Home", "Ctrl+Right", "Right"} << text;
        if (clicks) {
            QTest::addRow("%s: end, clicks", name)
                << 5'000 << QStringList{"End", "click 10", "click 60", "click 110", "click 3"}
                << text;
        }
    }
}

// Texts far longer than what the editor lays out at once: after every step both fields show
// the same state, place the cursor at the same point, inside the field.
void LineEditorTest::longTextViewAsQLineEdit()
{
    QFETCH(int, bytes);
    QFETCH(QStringList, steps);
    QFETCH(QString, unit);
    const std::string text = unit.isEmpty()
                                 ? CountingText(static_cast<std::size_t>(bytes))
                                 : unit.repeated(bytes / unit.toUtf8().size()).toStdString();
    // The positions compared are bytes; a click on the border between two characters can land
    // on either, one character apart.
    std::size_t slack = 1;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, unit);
    for (qsizetype from = 0, to = clusters.toNextBoundary(); to > 0;
         from = to, to = clusters.toNextBoundary()) {
        slack = std::max(slack, std::size_t(unit.sliced(from, to - from).toUtf8().size()));
    }
    QLineEdit peer;
    peer.setMaxLength(INT_MAX);
    LineEditor editor;
    for (QWidget* field : {static_cast<QWidget*>(&peer), static_cast<QWidget*>(&editor)}) {
        QVERIFY(ShowAsInTheWindow(*field));
    }
    peer.setText(QString::fromStdString(text));
    editor.setText(text);
    const auto play = [](QWidget* field, const QString& step) {
        const QStringList words = step.split(' ');
        const auto mouse = [field](QEvent::Type type, int x) {
            QMouseEvent event(
                type, QPointF(x, 10), QPointF(field->mapToGlobal(QPoint(x, 10))), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &event);
            field->repaint();
        };
        if (words[0] == "click") {
            mouse(QEvent::MouseButtonPress, words[1].toInt());
            mouse(QEvent::MouseButtonRelease, words[1].toInt());
        } else if (words[0] == "drag") {
            mouse(QEvent::MouseButtonPress, words[1].toInt());
            mouse(QEvent::MouseMove, words[2].toInt());
            mouse(QEvent::MouseButtonRelease, words[2].toInt());
        } else {
            QTest::keySequence(field, QKeySequence(step));
        }
        // QLineEdit scrolls when it paints, by one rule per paint.
        for (int i = 0; i < 3; ++i) {
            field->repaint();
        }
    };
    for (const QString& step : steps) {
        play(&peer, step);
        play(&editor, step);
        const QRect expected = peer.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect actual =
            static_cast<QWidget&>(editor).inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // QLineEdit lays the whole text out and places each character at the sum of the
        // advances before it, rounded; the editor starts from a point in view, so the two can
        // part by a pixel, and a click on the border between two characters can land on
        // either.
        const auto seen = [](std::size_t cursor, std::size_t from, std::size_t to, int x) {
            return QString("cursor %1, selection [%2, %3), cursor at x %4")
                .arg(cursor)
                .arg(from)
                .arg(to)
                .arg(x);
        };
        const QString peerText = peer.text();
        const auto byteOf = [&peerText](int position) {
            return std::size_t(QStringView(peerText).first(position).toUtf8().size());
        };
        const std::size_t peerCursor = byteOf(peer.cursorPosition());
        const std::size_t peerFrom =
            peer.hasSelectedText() ? byteOf(peer.selectionStart()) : peerCursor;
        const std::size_t peerTo =
            peer.hasSelectedText() ? byteOf(peer.selectionEnd()) : peerCursor;
        const auto near = [slack](std::size_t a, std::size_t b) {
            return std::max(a, b) - std::min(a, b) <= slack;
        };
        const QString message = "after " + step + ": LineEditor " +
                                seen(editor.cursorPosition(), editor.selectionStart(),
                                     editor.selectionEnd(), actual.center().x()) +
                                ", QLineEdit " +
                                seen(peerCursor, peerFrom, peerTo, expected.center().x());
        QVERIFY2(
            near(editor.cursorPosition(), peerCursor) && near(editor.selectionStart(), peerFrom) &&
                near(editor.selectionEnd(), peerTo) &&
                std::abs(actual.center().x() - expected.center().x()) <=
                    (editor.cursorPosition() == peerCursor ? 1 : editor.fontMetrics().maxWidth()),
            qPrintable(message));
        if (step.startsWith("click")) {
            // The cursor stands at the border nearest to the click.
            const int x = step.split(' ')[1].toInt();
            QVERIFY2(std::abs(actual.center().x() - x) <= editor.fontMetrics().maxWidth() / 2 + 1,
                     qPrintable(message));
        }
        // The rectangle is the cursor's with a few pixels of room on each side.
        QVERIFY2(editor.rect().contains(actual.center()), qPrintable(step));
    }
}

// A text laid out in slices, stepped through from its start a key at a time, several kilobytes
// past the first time the view moves its anchor: after every key the cursor is inside the
// field, and the text stands where it stood or has scrolled left by the character stepped
// over, a pixel either way for the rounding.
void LineEditorTest::longTextSteppedRightKeepsItsPlace()
{
    const std::string text = CountingText(6'000);
    LineEditor editor;
    QVERIFY(ShowAsInTheWindow(editor));
    editor.setText(text);
    QTest::keyClick(&editor, Qt::Key_Home);
    editor.repaint();
    for (std::size_t step = 1; step < 5'000; ++step) {
        const std::size_t from = editor.cursorPosition();
        // The character before the cursor, and the one the key steps over.
        const QRect before = from > 0 ? editor.characterRect(from - 1) : QRect();
        const int stepped = std::max(
            1, QFontMetrics(editor.font()).horizontalAdvance(QChar::fromLatin1(text[from])));
        QTest::keyClick(&editor, Qt::Key_Right);
        editor.repaint();
        const QRect cursor =
            static_cast<QWidget&>(editor).inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QString where = QString("after %1 keys: cursor at byte %2, x %3")
                                  .arg(step)
                                  .arg(editor.cursorPosition())
                                  .arg(cursor.center().x());
        QVERIFY2(editor.cursorPosition() == step, qPrintable(where));
        QVERIFY2(editor.rect().contains(cursor.center()), qPrintable(where));
        if (from == 0) {
            continue;
        }
        const QRect after = editor.characterRect(from - 1);
        QVERIFY2(!after.isEmpty(), qPrintable(where));
        const int moved = before.left() - after.left();
        QVERIFY2(moved >= -1 && moved <= stepped + 1,
                 qPrintable(where + QString(": the text moved %1 pixels").arg(moved)));
    }
}

// A right-to-left text longer than the editor lays out at once is shown in slices from the
// left, as a left-to-right one: the arrows move as they point, and End and Home keep the
// cursor inside the field.
void LineEditorTest::longRightToLeftTextGoesLeftToRight()
{
    std::string text;
    while (text.size() < 5'000) {
        text += "\u0628\u0628 "; // two Arabic letters and a space
    }
    LineEditor editor;
    QVERIFY(ShowAsInTheWindow(editor));
    editor.setText(text);
    const auto cursorX = [&editor] {
        editor.repaint();
        return static_cast<QWidget&>(editor)
            .inputMethodQuery(Qt::ImCursorRectangle)
            .toRect()
            .center()
            .x();
    };
    QTest::keyClick(&editor, Qt::Key_End);
    QCOMPARE(editor.cursorPosition(), text.size());
    QVERIFY(editor.rect().contains(cursorX(), 10));
    QTest::keyClick(&editor, Qt::Key_Home);
    QCOMPARE(editor.cursorPosition(), std::size_t(0));
    const int home = cursorX();
    QVERIFY(editor.rect().contains(home, 10));
    QTest::keyClick(&editor, Qt::Key_Right);
    QCOMPARE(editor.cursorPosition(), std::size_t(2));
    QVERIFY(cursorX() > home);
    QTest::keyClick(&editor, Qt::Key_Left);
    QCOMPARE(editor.cursorPosition(), std::size_t(0));
}

void LineEditorTest::dragPastTheRightEdgeScrollsOn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft"); // the right edge is the text's start
    QTest::newRow("a left-to-right text moves on to its end")
        << QString("ab").repeated(40) << false;
    QTest::newRow("a right-to-left text moves back to its start")
        << QString::fromUtf8("\u0628\u0628").repeated(30) << true;
}

// A drag held past the field's right edge keeps moving the cursor toward the text that lies
// beyond it: the end of a left-to-right text, the start of a right-to-left one.
void LineEditorTest::dragPastTheRightEdgeScrollsOn()
{
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    LineEditor editor;
    QVERIFY(ShowAsInTheWindow(editor));
    editor.setText(text.toStdString());
    QTest::keyClick(&editor, rightToLeft ? Qt::Key_End : Qt::Key_Home);
    editor.repaint();
    const auto mouse = [&editor](QEvent::Type type, int x) {
        QMouseEvent event(
            type, QPointF(x, 10), QPointF(editor.mapToGlobal(QPoint(x, 10))), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &event);
        editor.repaint();
    };
    mouse(QEvent::MouseButtonPress, 60);
    mouse(QEvent::MouseMove, editor.width() + 10);
    const std::size_t atTheEdge = editor.cursorPosition();
    QTest::qWait(350); // the view scrolls every 100 ms while the pointer stays there
    const std::size_t after = editor.cursorPosition();
    mouse(QEvent::MouseButtonRelease, editor.width() + 10);
    if (rightToLeft) {
        QVERIFY2(after < atTheEdge, qPrintable(QString("%1 -> %2").arg(atTheEdge).arg(after)));
    } else {
        QVERIFY2(after > atTheEdge, qPrintable(QString("%1 -> %2").arg(atTheEdge).arg(after)));
    }
}

QTEST_MAIN(LineEditorTest)
#include "line_editor_test.moc"
