// The line editor as assistive technologies see it, through Qt's accessibility interfaces on
// the offscreen platform. Boundaries are checked against Qt's own rules applied to the whole
// text (the default implementations of QAccessibleTextInterface, as a QLineEdit answers);
// announcements are caught with an update handler, as a platform bridge would receive them.

#include "editor/line_editor.h"
#include "window/form1.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QtTest>

namespace {

// Qt's default boundary rules over a whole text: the trusted peer.
class WholeText : public QAccessibleTextInterface {
public:
    explicit WholeText(QString text) : text_(std::move(text)) {}
    // Qt's inherited textBeforeOffset, textAtOffset and textAfterOffset read the text through this
    // method and characterCount, so the two must agree. Offsets count UTF-16 units and the end is
    // exclusive, hence the difference as the length for mid().
    QString text(int startOffset, int endOffset) const override
    {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    // From here on the overrides exist because the base declares them pure virtual;
    // CompareBoundaries calls none of them, so fixed answers for an unselected text with its
    // cursor at 0 are enough.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int*, int*) const override { return {}; }

private:
    QString text_;
};

// What a bridge heard: one line per event, e.g. "removed 3 \"ž\"", "cursor 3".
QStringList g_heard;

// Qt takes the update handler as a plain function pointer without a context argument, so what it
// hears goes into a global list. Tests clear that list just before the step whose events they
// check.
void Hear(QAccessibleEvent* event)
{
    // The event type decides which subclass the object is, and each static_cast is valid only
    // under its own case label.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        g_heard << QString("inserted %1 \"%2\"")
                       .arg(inserted->changePosition())
                       .arg(inserted->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        // The position is where the removed text began, in UTF-16 units: Backspace over the last
        // letter of "1ž" gives removed 1 "ž".
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        g_heard << QString("removed %1 \"%2\"")
                       .arg(removed->changePosition())
                       .arg(removed->textRemoved());
        break;
    }
    case QAccessible::TextCaretMoved:
        g_heard << QString("cursor %1")
                       .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
        break;
    // A selection that has gone is heard as an empty range at the cursor, such as "selection 1 1"
    // after typing over a selected text.
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        g_heard << QString("selection %1 %2")
                       .arg(selection->selectionStart())
                       .arg(selection->selectionEnd());
        break;
    }
    // Other events, focus changes among them, leave no line, so the expected lists hold these four
    // kinds alone.
    default:
        break;
    }
}

// Used for failure messages. Without a default label a compiler can warn when the enumeration
// gains a value; the return after the switch covers values outside it.
const char* BoundaryName(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return "char";
    case QAccessible::WordBoundary:
        return "word";
    case QAccessible::SentenceBoundary:
        return "sentence";
    case QAccessible::ParagraphBoundary:
        return "paragraph";
    case QAccessible::LineBoundary:
        return "line";
    case QAccessible::NoBoundary:
        return "none";
    }
    return "?";
}

// Qt 6.4's textAtOffset loops for ever where its walk back finds no boundary that starts or
// ends an item before leaving the text, or finds one only at the end; the peer is not asked
// there.
bool HangsAt(const QString& text, int offset, QAccessible::TextBoundaryType type)
{
    // Qt reads offset -1 as the end of the text, so the walk has to start from there as well.
    if (offset == -1) {
        offset = static_cast<int>(text.size());
    }
    // Line, paragraph and no-boundary questions are not simulated here; they count as answerable,
    // and the peer is asked.
    if (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary &&
        type != QAccessible::CharBoundary) {
        return false;
    }
    // An empty text, an offset outside it and a character question at the very end involve no
    // walk, so they too are left to the peer.
    if (text.isEmpty() || offset < 0 || offset > text.size() ||
        (type == QAccessible::CharBoundary && offset == text.size())) {
        return false;
    }
    // The finder must use the same unit as the question, since a position that starts a word need
    // not start a sentence.
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                               : type == QAccessible::SentenceBoundary
                                   ? QTextBoundaryFinder::Sentence
                                   : QTextBoundaryFinder::Grapheme,
                               text);
    finder.setPosition(offset);
    // The reasons are zero away from a boundary, and a mere break opportunity does not count
    // either; in both cases the walk goes on to the left.
    const auto marks = [&finder] {
        return (finder.boundaryReasons() &
                (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
    };
    // Arriving at 0 from a later offset ends the walk without looking at the marks there. Starting
    // on an unmarked 0 is different: nothing lies before it, toPreviousBoundary returns -1 and the
    // question is reported as one that hangs.
    while (!marks()) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0) {
            return true;
        }
        if (previous == 0) {
            return false;
        }
    }
    // The walk moves only to the left, so this holds just when the offset was the end of the text
    // and was marked itself, with no step taken.
    return finder.position() == text.size();
}

// Every boundary question at each offset of `offsets`, asked of `ours` and of Qt's rules over
// `text`; the first difference fails with the question.
void CompareBoundaries(QAccessibleTextInterface* ours, const QString& text,
                       const std::vector<int>& offsets)
{
    // The QtTest macros return from this helper alone: after a failure the caller runs on, with
    // the failure already recorded. Comparing the lengths first makes sure that an offset means
    // the same place on both sides.
    const WholeText peer(text);
    QCOMPARE(ours->characterCount(), peer.characterCount());
    const QAccessible::TextBoundaryType types[] = {
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    for (const int offset : offsets) {
        // Six types and three sides make 18 questions for each offset.
        for (const QAccessible::TextBoundaryType type : types) {
            for (const char* side : {"before", "at", "after"}) {
                // -1 is a real answer, "no item", so the variables start at -2; an implementation
                // that forgets to set them then differs from Qt instead of passing by chance.
                int start = -2;
                int end = -2;
                int peerStart = -2;
                int peerEnd = -2;
                QString answer;
                QString expected;
                const std::string which = side;
                if (which == "before") {
                    answer = ours->textBeforeOffset(offset, type, &start, &end);
                    expected = peer.textBeforeOffset(offset, type, &peerStart, &peerEnd);
                } else if (which == "at") {
                    answer = ours->textAtOffset(offset, type, &start, &end);
                    // This has to be settled before the peer is called, as that call would never
                    // return. Our own answer is still held to something: its range must contain
                    // the offset, and its text must be exactly that range.
                    if (HangsAt(text, offset, type)) {
                        // Any item that holds the offset will do.
                        const int at = offset == -1 ? static_cast<int>(text.size()) : offset;
                        QVERIFY(start <= at && at <= end && answer == text.mid(start, end - start));
                        continue;
                    }
                    expected = peer.textAtOffset(offset, type, &peerStart, &peerEnd);
                } else {
                    answer = ours->textAfterOffset(offset, type, &start, &end);
                    expected = peer.textAfterOffset(offset, type, &peerStart, &peerEnd);
                }
                // The case is skipped only when our side reports no item in full, with -1, -1 and
                // an empty text. A real range from us where Qt has none goes on to the check below
                // and fails.
                if (peerStart < 0 && start == -1 && end == -1 && answer.isEmpty()) {
                    continue; // Qt's "no item" comes with odd offsets at the start
                }
                // The message quotes at most 80 units of the text, since the random texts run to
                // 12,000.
                const QString question = QString("%1 %2 offset %3 of \"%4\"")
                                             .arg(BoundaryName(type), side)
                                             .arg(offset)
                                             .arg(text.size() > 80 ? text.left(80) + "…" : text);
                QVERIFY2(answer == expected && start == peerStart && end == peerEnd,
                         qPrintable(question + QString(": [%1, %2) \"%3\", Qt [%4, %5) \"%6\"")
                                                   .arg(start)
                                                   .arg(end)
                                                   .arg(answer)
                                                   .arg(peerStart)
                                                   .arg(peerEnd)
                                                   .arg(expected)));
            }
        }
    }
}

} // namespace

// QtTest runs the private slots as tests, calling init before and cleanup after each data row, so
// a row never sees the text, the undo steps or the selection of the row before. A slot ending in
// _data supplies the rows of its namesake.
class LineEditorAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isEditableText();
    void fieldsAreNamedAndLabelled_data();
    void fieldsAreNamedAndLabelled();
    void boundariesAgreeWithQt_data();
    void boundariesAgreeWithQt();
    void boundariesAgreeWithQtOnRandomTexts();
    void rangesOfALargeText_data();
    void rangesOfALargeText();
    void cursorAndSelection_data();
    void cursorAndSelection();
    void editsAsTheUser_data();
    void editsAsTheUser();
    void changesAreAnnounced_data();
    void changesAreAnnounced();
    void farRemovalIsAnnouncedWithItsText();
    void nothingIsAnnouncedWhileNobodyListens();
    void characterRectAndPointAgree();

private:
    // Qt creates the interface on request, caches it and owns it, so callers must not delete it.
    // It stands for the current editor_ and must not be kept past cleanup.
    QAccessibleInterface* Accessible() const
    {
        return QAccessible::queryAccessibleInterface(editor_.get());
    }
    QAccessibleTextInterface* Text() const { return Accessible()->textInterface(); }
    // The editor holds UTF-8 and counts bytes, while the accessible interface counts UTF-16 units.
    // For "žluť" that is 6 against 4, and many of the rows below exist to catch the two being
    // mixed up.
    void SetText(const QString& text) { editor_->setText(text.toStdString()); }
    QString EditorText() const { return QString::fromStdString(editor_->text()); }

    std::unique_ptr<LineEditor> editor_;
};

void LineEditorAccessibleTest::init()
{
    editor_ = std::make_unique<LineEditor>();
    // A fixed width keeps the geometry the same from run to run, and the wait makes sure that the
    // widget is on screen before a test asks for rectangles or sends keys.
    editor_->resize(200, editor_->sizeHint().height());
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
    g_heard.clear();
}

void LineEditorAccessibleTest::cleanup()
{
    // The handler goes before the editor does, so that nothing sent during its destruction is
    // recorded. Handler and active flag are global to the process and would otherwise carry over
    // into the next test.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
    editor_.reset();
}

// A screen reader decides from the role, the two interfaces and the state flags whether it may
// read and edit the field, so they are checked together. The value is the whole text here because
// it is short; rangesOfALargeText covers the long case.
void LineEditorAccessibleTest::isEditableText()
{
    QAccessibleInterface* accessible = Accessible();
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->textInterface() != nullptr);
    QVERIFY(accessible->editableTextInterface() != nullptr);
    QVERIFY(accessible->state().editable);
    QVERIFY(accessible->state().focusable);
    QVERIFY(accessible->state().selectableText);
    SetText("1 2 0");
    QCOMPARE(accessible->text(QAccessible::Value), QString("1 2 0"));
}

void LineEditorAccessibleTest::fieldsAreNamedAndLabelled_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    // An empty label means that the field must have no label relation at all, not merely an
    // unnamed one.
    QTest::addColumn<QString>("label");
    QTest::newRow("first tree named by its label") << "Edit1"
                                                   << "1. strom:"
                                                   << "Label1";
    QTest::newRow("second tree named by its label") << "Edit2"
                                                    << "2. strom:"
                                                    << "Label2";
    QTest::newRow("result named as the result") << "Edit3"
                                                << "Výsledek porovnání"
                                                << "";
}

void LineEditorAccessibleTest::fieldsAreNamedAndLabelled()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, label);
    // The relations exist between widgets of the real form, so this test builds one and leaves
    // editor_ aside. The fields are found by object name.
    TForm1 form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Handle()));
    auto* editor = form.Handle()->findChild<LineEditor*>(field);
    QVERIFY(editor != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QStringList labels;
    // Each relation pairs the related interface with its kind; comparing the whole list also
    // catches a second label attached by mistake.
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
        labels << other->object()->objectName();
    }
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList{label});
    // The link is followed back as well: the label must lead to this field and to no other. A
    // field without a label has nothing to ask.
    if (!label.isEmpty()) {
        auto* labelWidget = form.Handle()->findChild<QLabel*>(label);
        QAccessibleInterface* labelAccessible = QAccessible::queryAccessibleInterface(labelWidget);
        QStringList labelled;
        for (const auto& [other, relation] : labelAccessible->relations(QAccessible::Labelled)) {
            labelled << other->object()->objectName();
        }
        QCOMPARE(labelled, QStringList{field});
    }
}

void LineEditorAccessibleTest::boundariesAgreeWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one character") << "7";
    QTest::newRow("tree text") << "1 2 2 0 3 0";
    QTest::newRow("spaces at both ends") << "  5  0  ";
    QTest::newRow("punctuation and sentences") << "Range check error. 'abc' is not valid! Ok?";
    QTest::newRow("multibyte letters") << "žluťoučký kůň úpěl";
    // Each of these characters takes two UTF-16 units, so the offsets of this row also fall
    // between the halves of a surrogate pair.
    QTest::newRow("characters outside the BMP") << "a \U0001F600\U0001F600 b \U00010348";
    // A letter and its combining mark are two units but one character to the user, so a character
    // boundary must not fall between them.
    QTest::newRow("combining marks") << "e\u0301e\u0301 x\u0308";
    // The doubled line feed makes an empty line, and the final one leaves nothing after it; both
    // are easy places to be off by one.
    QTest::newRow("line feeds") << "1 0\n2 0\n\n3 0\n";
    QTest::newRow("line feed first") << "\n1 2";
    QTest::newRow("carriage return and tab") << "1\r\n2\t0";
    QTest::newRow("no-break spaces") << "1\u00a02 0\u00a0";
}

void LineEditorAccessibleTest::boundariesAgreeWithQt()
{
    QFETCH(QString, text);
    SetText(text);
    std::vector<int> offsets;
    // The range adds -2, which is invalid, -1, which means the end, and one offset past the end.
    // For "7" that gives the offsets -2 to 2, so 90 questions.
    for (int offset = -2; offset <= text.size() + 1; ++offset) {
        offsets.push_back(offset);
    }
    CompareBoundaries(Text(), text, offsets);
}

// Texts longer than the window that answers a boundary, so that windows start and end inside
// them; the offsets are drawn at random.
void LineEditorAccessibleTest::boundariesAgreeWithQtOnRandomTexts()
{
    // The words mix one-, two- and four-byte characters, a combining mark, line feeds, tabs and
    // several kinds of space, so that the edge of a window can land beside any of them.
    const QStringList words = {"1",  "22", "-333", "ž",  "\U0001F600", "e\u0301", "Ok.",
                               "\n", "\t", " ",    "  ", "\u00a0",     "$FF",     "úpěl!"};
    // The generator is seeded with a constant and its output is reduced with %, not with a
    // standard distribution whose results depend on the library, so a failing run can be repeated.
    std::mt19937 random(20261222);
    for (int run = 0; run < 6; ++run) {
        QString text;
        // Three short runs are followed by three long ones. The length counts UTF-16 units, and
        // the last word may carry a text a little past it.
        const int length = run < 3 ? 40 : 12000;
        while (text.size() < length) {
            text += words[static_cast<qsizetype>(random() % static_cast<unsigned>(words.size()))];
            text += ' ';
        }
        SetText(text);
        std::vector<int> offsets;
        for (int k = 0; k < 60; ++k) {
            // The + 1 lets the end of the text be drawn too. Sixty offsets make 1,080 questions
            // per run.
            offsets.push_back(static_cast<int>(random() % static_cast<unsigned>(text.size() + 1)));
        }
        CompareBoundaries(Text(), text, offsets);
    }
}

void LineEditorAccessibleTest::rangesOfALargeText_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("ASCII tree text") << "12 0 ";
    // This pattern is 9 bytes but 6 UTF-16 units, so byte and unit offsets drift apart by a third
    // over the text; in the ASCII row they stay equal.
    QTest::newRow("multibyte text") << "ž1 \U0001F600 ";
}

// 10 MB in the field; each answer names the right range of it.
void LineEditorAccessibleTest::rangesOfALargeText()
{
    QFETCH(QString, pattern);
    QString text;
    const std::string bytes = pattern.toStdString();
    // The copies are counted in bytes: 2,097,152 of the 5-byte pattern, or 1,165,084 of the 9-byte
    // one. With the final 9 that makes 10,485,761 and 6,990,505 units.
    const qsizetype copies = (10 << 20) / static_cast<qsizetype>(bytes.size());
    text.reserve(copies * pattern.size() + 1);
    for (qsizetype i = 0; i < copies; ++i) {
        text += pattern;
    }
    // The pattern ends in a space, so this digit is a word of its own with a known place, the last
    // unit of the text.
    text += "9";
    SetText(text);
    QAccessibleTextInterface* accessible = Text();
    const int count = static_cast<int>(text.size());
    QCOMPARE(accessible->characterCount(), count);
    // Rounded down to a multiple of the pattern's length, so that a word starts at `middle` and no
    // surrogate pair is cut there.
    const int middle = count / 2 - count / 2 % static_cast<int>(pattern.size());
    // The ranges cover the start, the middle, a run up to the end, the last character and an empty
    // range.
    for (const auto& [from, to] :
         {std::pair{0, 9}, std::pair{middle, middle + 7}, std::pair{count - 8, count},
          std::pair{count - 1, count}, std::pair{middle + 3, middle + 3}}) {
        QCOMPARE(accessible->text(from, to), text.mid(from, to - from));
    }
    int start = -1;
    int end = -1;
    QString answer = accessible->textAtOffset(middle, QAccessible::WordBoundary, &start, &end);
    // Only the start of the word is fixed; its end may lie wherever the boundary rules put it, as
    // long as the text matches the range returned.
    QCOMPARE(start, middle);
    QCOMPARE(answer, text.mid(start, end - start));
    QVERIFY(!answer.isEmpty());
    // Offset count - 2 is the space before the final 9, so the next word is that digit.
    answer = accessible->textAfterOffset(count - 2, QAccessible::WordBoundary, &start, &end);
    QCOMPARE(answer, QString("9"));
    QCOMPARE(start, count - 1);
    answer = accessible->textBeforeOffset(1, QAccessible::CharBoundary, &start, &end);
    QCOMPARE(answer, text.left(1));
    // The text has no line feed, so its one line is the whole 10 MB, even when asked for from the
    // very end.
    answer = accessible->textAtOffset(count, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(answer, text);
    QCOMPARE(start, 0);
    QCOMPARE(end, count);
    // The editor takes byte offsets, so `middle` is converted first, while the interface must give
    // back the UTF-16 offset it came from. The cursor goes to the second argument, here the end.
    editor_->setSelection(editor_->buffer().fromUtf16(static_cast<std::size_t>(middle)),
                          editor_->buffer().size());
    accessible->selection(0, &start, &end);
    QCOMPARE(start, middle);
    QCOMPARE(end, count);
    QCOMPARE(accessible->cursorPosition(), count);
    QCOMPARE(Accessible()->text(QAccessible::Value), QString()); // too long to give whole
}

void LineEditorAccessibleTest::cursorAndSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action"); // cursor N, select A B, add A B, remove
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionStart"); // -1: no selection
    QTest::addColumn<int>("selectionEnd");
    QTest::newRow("cursor in ASCII") << "1 2 0"
                                     << "cursor" << 2 << 0 << 2 << -1 << -1;
    QTest::newRow("cursor after a two-byte letter") << "žluť"
                                                    << "cursor" << 1 << 0 << 1 << -1 << -1;
    QTest::newRow("cursor after a four-byte character") << "a\U0001F600b"
                                                        << "cursor" << 3 << 0 << 3 << -1 << -1;
    // Offset 2 lies between the halves of the surrogate pair, a place that has no counterpart in
    // UTF-8, so the cursor settles at 1, before the character.
    QTest::newRow("cursor inside a surrogate pair goes before it")
        << "a\U0001F600b"
        << "cursor" << 2 << 0 << 1 << -1 << -1;
    QTest::newRow("cursor past the end goes to the end") << "abc"
                                                         << "cursor" << 99 << 0 << 3 << -1 << -1;
    QTest::newRow("select forwards") << "žluťoučký"
                                     << "select" << 1 << 4 << 4 << 1 << 4;
    // The second offset is where the cursor goes, so selecting from 4 to 1 leaves it at 1, while
    // the range is still reported in ascending order as 1 to 4.
    QTest::newRow("select backwards keeps the cursor at the start")
        << "žluťoučký"
        << "select" << 4 << 1 << 1 << 1 << 4;
    QTest::newRow("add a selection replaces the one there") << "\U0001F600 1 2"
                                                            << "add" << 2 << 5 << 5 << 2 << 5;
    // The cursor is expected at 5 because the test selects the whole text first, which leaves it
    // at the end.
    QTest::newRow("remove the selection") << "1 2 0"
                                          << "remove" << 0 << 0 << 5 << -1 << -1;
}

void LineEditorAccessibleTest::cursorAndSelection()
{
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, cursor);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    SetText(text);
    // Each row starts with everything selected. A cursor move therefore has to drop a selection,
    // and an added one has to replace it, for the row to pass.
    editor_->selectAll();
    QAccessibleTextInterface* accessible = Text();
    if (action == "cursor") {
        accessible->setCursorPosition(first);
    } else if (action == "select") {
        accessible->setSelection(0, first, second);
    } else if (action == "add") {
        accessible->addSelection(first, second);
    } else {
        accessible->removeSelection(0);
    }
    QCOMPARE(accessible->cursorPosition(), cursor);
    // The expected cursor is turned into bytes to check the editor's own position too: cursor 3 in
    // "a\U0001F600b" is byte 5, one for the letter and four for the character after it.
    const qsizetype bytesBefore = text.left(cursor).toUtf8().size();
    QCOMPARE(editor_->cursorPosition(), static_cast<std::size_t>(bytesBefore));
    int start = -1;
    int end = -1;
    accessible->selection(0, &start, &end);
    // With no selection the offsets in start and end are not compared; the count and the editor
    // itself must both say that nothing is selected.
    if (selectionStart < 0) {
        QCOMPARE(accessible->selectionCount(), 0);
        QVERIFY(!editor_->hasSelectedText());
    } else {
        QCOMPARE(accessible->selectionCount(), 1);
        QCOMPARE(start, selectionStart);
        QCOMPARE(end, selectionEnd);
        QCOMPARE(QString::fromStdString(editor_->selectedText()),
                 text.mid(selectionStart, selectionEnd - selectionStart));
    }
}

void LineEditorAccessibleTest::editsAsTheUser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action"); // delete, insert, replace
    // Offsets are in UTF-16 units with the end exclusive. An insertion uses `from` alone, and its
    // rows give 0 for `to`.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::newRow("delete a range") << "1 2 2 0 3 0"
                                    << "delete" << 2 << 6 << ""
                                    << "1 0 3 0";
    // The deleted range 2 to 3 is the letter a, which sits at byte 4; an offset taken as bytes
    // would cut into the character before it.
    QTest::newRow("delete after a four-byte character") << "\U0001F600ab"
                                                        << "delete" << 2 << 3 << ""
                                                        << "\U0001F600b";
    QTest::newRow("delete an empty range changes nothing") << "abc"
                                                           << "delete" << 1 << 1 << ""
                                                           << "abc";
    QTest::newRow("insert at the start") << "2 0"
                                         << "insert" << 0 << 0 << "1 1 "
                                         << "1 1 2 0";
    QTest::newRow("insert after multibyte letters") << "žluť"
                                                    << "insert" << 2 << 0 << "\u00a0"
                                                    << "žl\u00a0uť";
    QTest::newRow("insert at the end") << "1 1"
                                       << "insert" << 3 << 0 << " 2 0"
                                       << "1 1 2 0";
    QTest::newRow("replace a range") << "1 2 3 0 2 0"
                                     << "replace" << 2 << 3 << "\U0001F600"
                                     << "1 \U0001F600 3 0 2 0";
    QTest::newRow("replace with nothing") << "abc"
                                          << "replace" << 0 << 2 << ""
                                          << "c";
    QTest::newRow("replace the whole text") << "abc"
                                            << "replace" << 0 << 3 << "5 0"
                                            << "5 0";
}

// Each edit lands in the text, leaves the cursor after it and is undone as one step.
void LineEditorAccessibleTest::editsAsTheUser()
{
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, inserted);
    QFETCH(QString, result);
    SetText(text);
    QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
    if (action == "delete") {
        editable->deleteText(from, to);
    } else if (action == "insert") {
        editable->insertText(from, inserted);
    } else {
        editable->replaceText(from, to, inserted);
    }
    QCOMPARE(EditorText(), result);
    // A row that changes nothing makes no step to undo, so neither the cursor nor undo is checked
    // for it.
    if (result != text) {
        // The cursor moves by UTF-16 units: replacing 2 to 3 with one four-byte character leaves
        // it at 2 + 2 = 4, and a deletion leaves it at `from`.
        QCOMPARE(Text()->cursorPosition(), from + static_cast<int>(inserted.size()));
        // A single undo must restore the old text, so a replacement that was recorded as a
        // deletion and an insertion would fail here.
        editor_->undo();
        QCOMPARE(EditorText(), text);
    }
}

void LineEditorAccessibleTest::changesAreAnnounced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys"); // typed after the text is set, the cursor at its end;
                                       // \b is Backspace, \x7f Delete, \x02 Left,
                                       // \x01 undo, \x03 F8, \x04 Shift+F8; <marks> marks
                                       // bytes 3-4 and 9-10 first
    QTest::addColumn<QStringList>("heard");
    // An edit is heard before the cursor movement it causes, and the rows fix that order.
    QTest::newRow("typing") << "1"
                            << "2" << QStringList{"inserted 1 \"2\"", "cursor 2"};
    QTest::newRow("backspace over a two-byte letter")
        << "1ž"
        << "\b" << QStringList{"removed 1 \"ž\"", "cursor 1"};
    QTest::newRow("backspace over a four-byte character")
        << "1\U0001F600"
        << "\b" << QStringList{"removed 1 \"\U0001F600\"", "cursor 1"};
    QTest::newRow("undo of typing")
        << "1"
        << "2\x01" << QStringList{"inserted 1 \"2\"", "cursor 2", "removed 1 \"2\"", "cursor 1"};
    // Selecting is part of what is heard: the cursor goes to 0 and the range is announced. Then
    // the removal comes before the insertion, and the last line reports the selection as empty at
    // the new cursor.
    QTest::newRow("typing over a selection")
        << "1 2 0"
        << "<select>7" << QStringList{"cursor 0",         "selection 0 5", "removed 0 \"1 2 0\"",
                                      "inserted 0 \"7\"", "cursor 1",      "selection 1 1"};
    // Positions count UTF-16 units, so every byte of UTF-8 before the change must not count.
    QTest::newRow("typing after two-byte letters")
        << "žluť"
        << "2" << QStringList{"inserted 4 \"2\"", "cursor 5"};
    QTest::newRow("typing after four-byte characters")
        << "\U0001F600\U0001F600"
        << "2" << QStringList{"inserted 4 \"2\"", "cursor 5"};
    QTest::newRow("typing a multibyte letter after multibyte letters")
        << "žluť"
        << "ů" << QStringList{"inserted 4 \"ů\"", "cursor 5"};
    QTest::newRow("backspace after two-byte letters")
        << "žluť1"
        << "\b" << QStringList{"removed 4 \"1\"", "cursor 4"};
    QTest::newRow("backspace over a two-byte letter after others")
        << "kůň"
        << "\b" << QStringList{"removed 2 \"ň\"", "cursor 2"};
    QTest::newRow("backspace over a four-byte character after another")
        << "ž\U0001F600\U0001F600"
        << "\b" << QStringList{"removed 3 \"\U0001F600\"", "cursor 3"};
    // The text has 8 units, so two steps left lead to 6, where Delete removes the letter ahead.
    // The cursor stays where it is, hence no cursor line at the end.
    QTest::newRow("delete between multibyte letters")
        << "žluť kůň"
        << "\x02\x02\x7f" << QStringList{"cursor 7", "cursor 6", "removed 6 \"ů\""};
    // The keys that step through the marks move the cursor as any key does; offsets 2 and 8.
    QTest::newRow("F8 from the end round to the first mark, after a two-byte letter")
        << "ž 2 2 0 3 0"
        << "<marks>\x03\x03" << QStringList{"cursor 2", "cursor 8"};
    // Going back from the end meets the later mark first, so the same two offsets come in the
    // opposite order.
    QTest::newRow("Shift+F8 to the previous mark and the one before")
        << "ž 2 2 0 3 0"
        << "<marks>\x04\x04" << QStringList{"cursor 8", "cursor 2"};
    QTest::newRow("undo of typing after multibyte letters")
        << "ž\U0001F600"
        << "2\x01" << QStringList{"inserted 3 \"2\"", "cursor 4", "removed 3 \"2\"", "cursor 3"};
    // The undo puts back a letter of two bytes, yet the cursor advances by one unit, from 3 to 4.
    QTest::newRow("undo of a backspace after multibyte letters")
        << "žž1ž"
        << "\b\x01" << QStringList{"removed 3 \"ž\"", "cursor 3", "inserted 3 \"ž\"", "cursor 4"};
    QTest::newRow("typing over a selection of multibyte letters")
        << "ž ť"
        << "<select>7" << QStringList{"cursor 0",         "selection 0 3", "removed 0 \"ž ť\"",
                                      "inserted 0 \"7\"", "cursor 1",      "selection 1 1"};
}

void LineEditorAccessibleTest::changesAreAnnounced()
{
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QStringList, heard);
    // The text is set before the handler is installed, so this first change is not among the
    // events heard.
    SetText(text);
    editor_->setFocus();
    QAccessible::installUpdateHandler(Hear);
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QSKIP(
            "this platform has no accessibility bridge (the X11 run, tests/with_xvfb.sh, has one)");
    }
    // The field gets the focus before the edits, as it does for a person.
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(editor_.get(), &focus);
    // Whatever the focus itself announces is dropped here, so that the list starts with the row's
    // own actions.
    g_heard.clear();
    QString rest = keys;
    if (rest.startsWith("<select>")) {
        // Selecting from the end back to 0 puts the cursor at the start, which is the "cursor 0"
        // that these rows expect first. The 8 removed below is the length of the tag.
        editor_->setSelection(editor_->buffer().size(), 0);
        rest.remove(0, 8);
    }
    if (rest.startsWith("<marks>")) {
        // Marks are given in bytes: the first letter takes two, so the marks at bytes 3 and 9 are
        // heard as offsets 2 and 8.
        editor_->setMarks({{3, 4, TextMarkRole::Place}, {9, 10, TextMarkRole::Context}});
        rest.remove(0, 7);
    }
    // The keys are sent one UTF-16 unit at a time, so a row may type letters such as ů but not a
    // character outside the BMP, which would arrive as two halves.
    for (const QChar c : rest) {
        // The control characters that stand for keys are ASCII as well, so they must be picked out
        // before the branch that types ASCII characters.
        if (c == '\b') {
            QTest::keyClick(editor_.get(), Qt::Key_Backspace);
        } else if (c == '\x7f') {
            QTest::keyClick(editor_.get(), Qt::Key_Delete);
        } else if (c == '\x02') {
            QTest::keyClick(editor_.get(), Qt::Key_Left);
        } else if (c == '\x01') {
            editor_->undo();
        } else if (c == '\x03' || c == '\x04') {
            QTest::keyClick(editor_.get(), Qt::Key_F8,
                            c == '\x04' ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(editor_.get(), QString(c));
        } else {
            // A key that gives only its text, as a keyboard layout's letter does.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor_.get(), &press);
        }
    }
    // Joined into one string, a failure shows the whole sequence of events and not just the first
    // that differs.
    QCOMPARE(g_heard.join(" / "), heard.join(" / "));
}

// A removal far from the cursor (a selection of 100 kB deleted, a whole text replaced) is
// announced with the text it removed.
void LineEditorAccessibleTest::farRemovalIsAnnouncedWithItsText()
{
    const QString text = QString(100'000, QChar('7')) + "\U0001F600";
    SetText(text);
    QAccessible::installUpdateHandler(Hear);
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QSKIP(
            "this platform has no accessibility bridge (the X11 run, tests/with_xvfb.sh, has one)");
    }
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(editor_.get(), &focus);
    // Edits before it, which the removal must follow.
    editor_->insert("\u017e\U0001F600");
    // The backspace takes away the four-byte character just inserted, so the text now ends in the
    // ž that the removal below must include.
    editor_->backspace();
    editor_->selectAll();
    // Cleared after selecting, so the removal has to be the first line.
    g_heard.clear();
    editor_->del();
    QVERIFY(!g_heard.isEmpty());
    QCOMPARE(g_heard.first(), QString("removed 0 \"%1\"").arg(text + "\u017e"));
    QCOMPARE(EditorText(), QString());
    // The whole text replaced, the cursor at its start.
    SetText(text);
    editor_->setCursorPosition(0);
    g_heard.clear();
    editor_->setText("5 0");
    // The size is checked before the list is indexed. Further lines may follow, but the removal
    // must come first and the insertion second, since the new text takes the place of the old.
    QVERIFY(g_heard.size() >= 2);
    QCOMPARE(g_heard[0], QString("removed 0 \"%1\"").arg(text));
    QCOMPARE(g_heard[1], QString("inserted 0 \"5 0\""));
}

void LineEditorAccessibleTest::nothingIsAnnouncedWhileNobodyListens()
{
    // The handler is installed although accessibility is switched off: an announcement sent anyway
    // would be recorded, which gives the empty list at the end its meaning.
    QAccessible::installUpdateHandler(Hear);
    QAccessible::setActive(false);
    if (QAccessible::isActive()) {
        QSKIP("an assistive technology listens on this desktop");
    }
    QTest::keyClicks(editor_.get(), "1 2");
    QTest::keyClick(editor_.get(), Qt::Key_Backspace);
    QCOMPARE(g_heard, QStringList());
}

// Each character's rectangle, in screen coordinates, leads back to its offset.
void LineEditorAccessibleTest::characterRectAndPointAgree()
{
    SetText("1 2 2 0 3 0");
    QAccessibleTextInterface* accessible = Text();
    for (int offset = 0; offset < 4; ++offset) {
        const QRect rect = accessible->characterRect(offset);
        // A rectangle is needed for spaces too, which stand at offsets 1 and 3; an empty one would
        // have no point inside it to ask about.
        QVERIFY2(!rect.isEmpty(), qPrintable(QString::number(offset)));
        // The point lies one pixel in from the left edge and halfway down, which keeps it off the
        // border shared with the character before.
        QCOMPARE(accessible->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), offset);
    }
}

// The macro supplies a main that creates a QApplication, which the widgets need before any of them
// is built.
QTEST_MAIN(LineEditorAccessibleTest)
#include "line_editor_accessible_test.moc"
