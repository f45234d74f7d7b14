// The comparison window driven as a person would: keys typed into the fields and real clicks,
// on the offscreen platform. An error report is a modal box with its own event loop, so it is
// inspected and dismissed from a timer that fires inside that loop.

#include "editor/line_editor.h"
#include "explain/where.h"
#include "forms/hint_picture.h"
#include "forms/translations.h"
#include "picture/tree_picture.h"
#include "support/report_probe.h"
#include "support/tree_text.h"
#include "tree/blocks.h"
#include "window/form1.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// Edit3's hint after an answer: its sentence, and where the fields hold marks, the keys that go
// from mark to mark, and where the answer lists its differences, the keys that step through them.
QString AnswerHint(const QString& sentence, bool marked, bool listed = false)
{
    // The expected wording is written out here instead of being taken from the window's code, so a
    // change of the hint's text has to be made here too. The order is fixed: the sentence, then
    // the line for the tree fields, then the line for the result field, each added line starting
    // with its own line break. With both flags false, as for two identical trees, the sentence
    // comes back unchanged.
    const QString hint = marked ? sentence + "\nF8 a Shift+F8 přesunou kurzor v poli na další a "
                                             "předchozí označené místo."
                                : sentence;
    return listed ? hint + "\nF8 a Shift+F8 v poli výsledku přejdou na další a předchozí rozdíl."
                  : hint;
}

// Presses F8 (`forward`) or Shift+F8 in `field`.
void StepKey(QWidget* field, bool forward)
{
    QTest::keyClick(field, Qt::Key_F8, forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// A root with `count` leaves labelled 10, 11, ...; in the second text the leaves `renamed`
// (from 0) carry the label 99 instead. Every label takes two characters, so leaf k's label
// starts at the same byte in both texts.
std::pair<std::string, std::string> RenamedLeaves(int count, const std::vector<int>& renamed)
{
    // The text lists each node as its label and its child count, parents before children. With
    // count 5 and renamed {0, 2, 4}, the first text is "1 5 10 0 11 0 12 0 13 0 14 0" and the
    // second "1 5 99 0 11 0 99 0 13 0 99 0".
    std::string first = "1 " + std::to_string(count);
    std::string second = first;
    for (int k = 0; k < count; ++k) {
        // The remainder keeps the labels between 10 and 98: leaf 88 gets 98 and leaf 89 starts
        // again at 10. So labels keep two digits at large counts, and 99 stays reserved for the
        // renamed leaves, which therefore differ from the first text wherever they stand.
        const std::string label = std::to_string(10 + k % 89);
        first += ' ' + label + " 0";
        const bool isRenamed = std::find(renamed.begin(), renamed.end(), k) != renamed.end();
        second += ' ' + (isRenamed ? std::string("99") : label) + " 0";
    }
    return {first, second};
}

// Where leaf k's label starts in a RenamedLeaves text of `count` leaves.
std::size_t LeafLabelAt(int count, int k)
{
    // The root takes "1 ", the digits of the count and a space, hence the 3, and each leaf before
    // k takes five bytes, such as "10 0 ". For count 5, leaf 2 starts at 1 + 3 + 10 = 14; for
    // count 200,000, leaf 1 starts at 6 + 3 + 5 = 14. The count must be the one given to
    // RenamedLeaves, since its digits shift the whole row of leaves.
    return std::to_string(count).size() + 3 + static_cast<std::size_t>(k) * 5;
}

} // namespace

// Drives one TForm1 per test run through its child widgets, found by object name. Qt Test calls a
// slot whose name ends in _data first and then runs the test of the same name once per row, with
// init() and cleanup() around each run, so no row sees the marks, the list or the hint of another.
// The helpers below read the fields, show the hint and start comparisons; a test that expects an
// error must arrange for the report to be dismissed before it clicks, because the modal box keeps
// the click from returning.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // A failed check in init() makes Qt Test skip the test function, so the tests may rely on an
    // active window. cleanup() runs even after a failed test.
    void init();
    void cleanup();

    void clickWritesTheResultLine_data();
    void clickWritesTheResultLine();
    void clickMarksAndSaysWhereTheAnswerIs_data();
    void clickMarksAndSaysWhereTheAnswerIs();
    void errorIsMarkedOnceTheReportIsDismissed_data();
    void errorIsMarkedOnceTheReportIsDismissed();
    void errorBeforeAnyAnswerKeepsNoResult();
    void resultIsShownFromItsStart_data();
    void resultIsShownFromItsStart();
    void nextClickReplacesEveryMark();
    void editClearsThatFieldsMarks();
    void placeNearTheEndOfALongTextIsInView();
    void markingLeavesTheFocusWhereItIs();
    void textEditedInsideIsComparedAsItReads();
    void errorsShowTheReportAndKeepTheFields_data();
    void errorsShowTheReportAndKeepTheFields();
    void longMessageReportFitsTheScreen();
    void reportShowsControlCharactersAsPictures_data();
    void reportShowsControlCharactersAsPictures();
    void enterInAFieldComparesNothing();
    void tabWalksTheFieldsAndTheButton();
    void handTypedResultIsReplaced();
    void pastedLinesAreCompared_data();
    void pastedLinesAreCompared();
    void longTextIsKeptWholeAndCompared();
    void keptBlocksGoBackAfterAnAnswer();
    void waitCursorWhileALongRequestRuns_data();
    void waitCursorWhileALongRequestRuns();
    void captionsShowWholeWithoutOverlap();
    void qtTextsFollowTheLocale_data();
    void qtTextsFollowTheLocale();
    void hintShowsTheAnswersPicture_data();
    void hintShowsTheAnswersPicture();
    void escDismissesTheHint_data();
    void escDismissesTheHint();
    void hintGoesBesideTheFieldWhereTheWindowFillsTheScreen();
    void hintStaysWhileThePointerOrTheFocusIsOnIt_data();
    void hintStaysWhileThePointerOrTheFocusIsOnIt();
    void editOfAFieldClearsThePictureWithTheMarks_data();
    void editOfAFieldClearsThePictureWithTheMarks();
    void errorLeavesNoPictureOfThePreviousAnswer();
    void f8InTheResultStepsThroughTheDifferences_data();
    void f8InTheResultStepsThroughTheDifferences();
    void fieldsScrollToTheCurrentDifference();
    void f8InATreeFieldStillGoesFromMarkToMark();
    void editOfAFieldDropsTheList();
    void identicalTreesHaveNoList();
    void unbalancedFirstTreeListsItsDifferences();
    void hintShowsTheCurrentDifference_data();
    void hintShowsTheCurrentDifference();

private:
    LineEditor* Field(const char* name) const
    {
        // findChild gives null for a name that belongs to no LineEditor, and the callers use the
        // result unchecked, so pass only "Edit1", "Edit2" or "Edit3". The buttons and labels have
        // lookups of their own types.
        return form_->Handle()->findChild<LineEditor*>(name);
    }
    QString Text(const char* name) const { return QString::fromStdString(Field(name)->text()); }
    // The field's marks, each as "begin-end role;".
    QString Marks(const char* name) const
    {
        // Positions are byte offsets into the field's UTF-8 text, counted from 0, with the end
        // exclusive: "žluť" at offset 4 is listed as 4-10, since two of its four letters take two
        // bytes. The Czech sentences count from 1, so a mark that begins at 4 is "znak 5" there.
        // The marks keep the field's own order, in which the first is the one the cursor goes to.
        // A field without marks gives an empty string, which equals QString() in a comparison.
        QString listed;
        for (const TextMark& mark : Field(name)->marks()) {
            listed += QString("%1-%2 %3;")
                          .arg(mark.begin)
                          .arg(mark.end)
                          .arg(mark.role == TextMarkRole::Place ? "place" : "context");
        }
        return listed;
    }
    // Whether the field's cursor stands at the start of its first mark, without a selection,
    // in view; or, without marks, at the end of its text, where typing it left it.
    void ExpectCursorAtFirstMark(const char* name) const
    {
        const LineEditor* field = Field(name);
        // For a field without marks the expected place is the end of the text, so the test must
        // have filled the field in a way that leaves the cursor there and must not have moved it
        // since.
        const std::size_t expected =
            field->marks().empty() ? field->text().size() : field->marks().front().begin;
        QCOMPARE(field->cursorPosition(), expected);
        QVERIFY(!field->hasSelectedText());
        // A position at the end of the text has no character and so may have an empty rectangle;
        // there the check on visibility is waived. Anywhere else an empty rectangle means that the
        // cursor's character is out of view. A failed check in this helper returns from the helper
        // alone; the test is still counted as failed, but its later lines run.
        QVERIFY2(!field->characterRect(field->cursorPosition()).isEmpty() ||
                     field->cursorPosition() == field->text().size(),
                 name);
    }
    QPushButton* Button() const { return form_->Handle()->findChild<QPushButton*>("Button1"); }

    // Edit3's hint window, once it has been shown.
    QWidget* Hint() const { return Field("Edit3")->findChild<QWidget*>("Hint"); }
    // The hint window is looked up anew each time, since it may not exist until the first hint is
    // shown; the null test has to come before isVisible().
    bool HintShown() const { return Hint() != nullptr && Hint()->isVisible(); }
    bool PictureShown() const
    {
        // HintShown() comes first because it also proves that Hint() is not null. The picture
        // widget is expected to exist in a shown hint even when the answer has no picture; it is
        // then hidden, which is what tells the two cases apart.
        return HintShown() && Hint()->findChild<QWidget*>("HintPicture")->isVisible();
    }
    QString HintText() const
    {
        // A hidden hint gives an empty text, so comparing this with a tooltip that has text also
        // proves that the hint is showing.
        return HintShown() ? Hint()->findChild<QLabel*>("HintText")->text() : QString();
    }
    // Shows Edit3's hint as a person would: the pointer resting on it, or Tab into it from the
    // button.
    void ShowHint(const QString& how)
    {
        if (how == "pointer") {
            // The pointer goes to the button first, so that the move onto Edit3 enters the field
            // anew. Without this a second call, as after Esc, would move the pointer inside a
            // field it had never left and start no new rest.
            QTest::mouseMove(Button());
            QTest::mouseMove(Field("Edit3"), QPoint(20, 10));
        } else {
            // Focus is put on the button first for the same reason: Tab from there is a fresh
            // arrival in Edit3, even if Edit3 already had the focus. This relies on Edit3
            // following Button1 in the tab order.
            Button()->setFocus();
            QTest::keyClick(Button(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Field("Edit3"));
        }
        // The hint need not appear at once, so the check is repeated while events are processed,
        // until it holds or Qt Test's time limit runs out.
        QTRY_VERIFY(HintShown());
    }
    void Compare(const char* first, const char* second)
    {
        // Sets both texts whole and clicks, without arranging for an error report to be dismissed.
        // Use it only for texts that end in an answer: malformed trees that give -1 are fine, but
        // a token that is not a number would open a modal box and the click would not return.
        Field("Edit1")->setText(first);
        Field("Edit2")->setText(second);
        QTest::mouseClick(Button(), Qt::LeftButton);
    }

    std::unique_ptr<TForm1> form_;
};

void WindowTest::init()
{
    form_ = std::make_unique<TForm1>();
    form_->Show();
    // Keyboard focus and the hint need an active window, and activation arrives through the event
    // loop after Show() has returned.
    QVERIFY(QTest::qWaitForWindowActive(form_->Handle()));
}

void WindowTest::cleanup()
{
    // The form goes here rather than at the next init(), so that its timers, connections and hint
    // window are gone before the next row creates a new one.
    form_.reset();
}

void WindowTest::clickWritesTheResultLine_data()
{
    // A text lists each node as its label and child count, parents before children: "1 2 2 0 3 0"
    // is a root 1 with the leaves 2 and 3. The result starts with 1 for trees that were compared,
    // followed by two values for an exchange or by the negated label of an extra leaf; 0 stands
    // for an unbalanced first tree and -1 for a text that is no complete tree.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("line");
    QTest::newRow("both fields empty") << ""
                                       << ""
                                       << "-1";
    QTest::newRow("same single node") << "5 0"
                                      << "5 0"
                                      << "1";
    QTest::newRow("exchanged leaves") << "1 2 2 0 3 0"
                                      << "1 2 3 0 2 0"
                                      << "1 2 3";
    QTest::newRow("extra leaf") << "1 2 2 0 3 0"
                                << "1 3 2 0 3 0 4 0"
                                << "1 -4";
    // Node 2 holds 3, which holds 4, so the root's first subtree is three levels high and its
    // second, the leaf 5, only one. The difference of two makes the tree unbalanced, and the line
    // is 0 although the second tree is different as well.
    QTest::newRow("first tree unbalanced") << "1 2 2 1 3 1 4 0 5 0"
                                           << "5 0"
                                           << "0";
    // The count 1 promises a child that the text does not hold. That gives the line -1 and no
    // error report, unlike a token that cannot be read as a number.
    QTest::newRow("malformed second text") << "5 0"
                                           << "5 1"
                                           << "-1";
}

void WindowTest::clickWritesTheResultLine()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, line);
    // The texts are typed key by key, so this test also covers the fields' handling of keys, which
    // the tests that use insert() or setText() pass by.
    QTest::keyClicks(Field("Edit1"), first);
    QTest::keyClicks(Field("Edit2"), second);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), line);
}

void WindowTest::clickMarksAndSaysWhereTheAnswerIs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks1");
    QTest::addColumn<QString>("marks2");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("list"); // the list of every difference that follows the sentence
    // The sentence names the first node where the trees differ, character 5 in both, while the
    // marks follow the moved subtree: "2 0" stands at 4-7 in the first text and at 8-11 in the
    // second. A mark on a whole subtree covers the label and the child count of each of its nodes.
    QTest::newRow("exchange")
        << "1 2 2 0 3 0"
        << "1 2 3 0 2 0"
        << "1 2 3"
        << "4-7 place;"
        << "8-11 place;"
        << "Záměna hodnot 2 a 3: poprvé v uzlu č. 2, 1. strom tam má 2 a 2. "
           "strom 3 (1. strom znak 5, 2. strom znak 5)."
           " Cesta od kořene: 1 › 2."
        << " Stromy se liší na 1 místě: přesunutý podstrom 2 (1 uzel). Rozdíl 1 z 1: přesunutý "
           "podstrom 2 (1 uzel): v 1. stromu uzel č. 2 (znak 5), potomek uzlu č. 1, ve 2. stromu "
           "uzel č. 3 (znak 9), potomek uzlu č. 1.";
    // Offsets count the spaces as typed, so the label 5 is at 2-3 and is called character 3. Only
    // the labels are marked, not the counts, because the value is all that differs.
    QTest::newRow("exchange after runs of spaces, at the very start")
        << "  5    0"
        << "6 0"
        << "1 5 6"
        << "2-3 place;"
        << "0-1 place;"
        << "Záměna hodnot 5 a 6: poprvé v uzlu č. 1, 1. strom tam má 5 a 2. strom 6 (1. strom "
           "znak 3, 2. strom znak 1)."
           " Cesta od kořene: 5."
        << " Stromy se liší na 1 místě: jiná hodnota: v 1. stromu 5, ve 2. stromu 6. Rozdíl 1 z 1: "
           "jiná hodnota v uzlu č. 1: 1. strom tam má 5 a 2. strom 6 (1. strom znak 3, 2. strom "
           "znak 1).";
    // The first tree has nothing to mark where the leaf 4 is lacking, so the last token before
    // that place is marked instead: the count 0 of leaf 3, at 10-11. In the second text 12-15 is
    // the leaf itself, "4 0".
    QTest::newRow("extra leaf in tree 2")
        << "1 2 2 0 3 0"
        << "1 3 2 0 3 0 4 0"
        << "1 -4"
        << "10-11 place;"
        << "12-15 place;"
        << "2. strom má navíc list 4: uzel č. 4, znak 13."
           " Cesta od kořene: 1 › 4."
        << " Stromy se liší na 1 místě: podstrom 4 jen ve 2. stromu (1 uzel). Rozdíl 1 z 1: 2. "
           "strom má navíc podstrom 4 (1 uzel): uzel č. 4 (znak 13), potomek uzlu č. 1; v 1. "
           "stromu by stál za 2. potomkem uzlu č. 1 (znak 11).";
    // The same case with the trees' parts exchanged: "3 0" at 8-11 is the extra leaf, and 6-7 is
    // the count of leaf 2, after which it would stand in the second text.
    QTest::newRow("extra leaf in tree 1")
        << "1 2 2 0 3 0"
        << "1 1 2 0"
        << "1 -3"
        << "8-11 place;"
        << "6-7 place;"
        << "1. strom má navíc list 3: uzel č. 3, znak 9."
           " Cesta od kořene: 1 › 3."
        << " Stromy se liší na 1 místě: podstrom 3 jen v 1. stromu (1 uzel). Rozdíl 1 z 1: 1. "
           "strom má navíc podstrom 3 (1 uzel): uzel č. 3 (znak 9), potomek uzlu č. 1; ve 2. "
           "stromu by stál za 1. potomkem uzlu č. 1 (znak 7).";
    // The list's current difference, the root's label, is the place; the two subtrees that only
    // the first tree has, 4-15 and 16-19, are context. In the second text "5 0" both would stand
    // after the same last token, so 2-3 appears twice, once for each of them.
    QTest::newRow("not balanced")
        << "1 2 2 1 3 1 4 0 5 0"
        << "5 0"
        << "0"
        << "0-1 place;4-15 context;16-19 context;"
        << "0-1 place;2-3 context;2-3 context;"
        << "1. strom není vyvážený: uzel č. 1 (znak 1) má podstromy "
           "výšek 3 a 1."
           " Cesta od kořene: 1."
        << " Stromy se liší na 3 místech: jiná hodnota: v 1. stromu 1, ve 2. stromu 5; podstrom 2 "
           "jen v 1. stromu (3 uzly); podstrom 5 jen v 1. stromu (1 uzel). Rozdíl 1 z 3: jiná "
           "hodnota v uzlu č. 1: 1. strom tam má 1 a 2. strom 5 (1. strom znak 1, 2. strom znak "
           "1).";
    // Three numbers cannot form pairs of label and count, and the last, at 4-5, is the one pointed
    // at. No trees were compared, so the list is empty and the hint must not mention stepping
    // through differences.
    QTest::newRow("odd count, the place at the very end")
        << "5 0 7"
        << "5 0"
        << "-1"
        << "4-5 place;"
        << ""
        << "1. strom: lichý počet čísel (poslední číslo na znaku 5)."
        << "";
    // The root announces two children and only the leaf 2 follows. The place is the node still
    // waiting, "1 2" at 0-3, and the context is the last token, at 6-7, where the text stops.
    QTest::newRow("text ends inside the tree in the second text")
        << "5 0"
        << "1 2 2 0"
        << "-1"
        << ""
        << "0-3 place;6-7 context;"
        << "2. strom: text končí uprostřed stromu, uzel č. 1 (znak 1) čeká na další potomky."
           " Cesta od kořene: 1."
        << "";
    // Both texts are faulty, as "5 1" lacks its child, and the first text's fault is the one
    // named. An empty text offers nothing to mark, so this row also covers a hint without the line
    // about marks.
    QTest::newRow("empty first text") << ""
                                      << "5 1"
                                      << "-1"
                                      << ""
                                      << ""
                                      << "1. strom: prázdný text."
                                      << "";
    // The tree is complete after "5 0", and the rest is ignored as long as the numbers pair up:
    // four numbers pass here, while the three of "5 0 7" above give -1.
    QTest::newRow("same trees, tokens after the tree's end ignored") << "5 0 7 -1"
                                                                     << "5 0"
                                                                     << "1"
                                                                     << ""
                                                                     << ""
                                                                     << "Stromy jsou shodné."
                                                                     << "";
    // The line is a bare 1, as for identical trees, and only the sentence and the marks tell the
    // two apart. Both changes turn 2 into 3, so the list joins them as "2×" yet still steps
    // through them one at a time, which is why 4-5 is the place and 8-9 the context.
    QTest::newRow("more than one change")
        << "1 2 2 0 2 0"
        << "1 2 3 0 3 0"
        << "1"
        << "4-5 place;8-9 context;"
        << "4-5 place;8-9 context;"
        << "Stromy se liší víc než jednou změnou: v uzlu č. 2 má 1. strom 2 a 2. strom 3 (1. strom "
           "znak 5, 2. strom znak 5); pravidlo se zastavilo v uzlu č. 3 (1. strom znak 9, 2. "
           "strom znak 9)."
           " Cesta od kořene: 1 › 2."
        << " Stromy se liší na 2 místech: 2× jiná hodnota: v 1. stromu 2, ve 2. stromu 3. Rozdíl 1 "
           "z 2: jiná hodnota v uzlu č. 2: 1. strom tam má 2 a 2. strom 3 (1. strom znak 5, 2. "
           "strom znak 5).";
    // The subtree 3 with its leaves 8 and 9 is "3 2 8 0 9 0", at 8-19. In the second text a
    // sibling follows the gap, so the mark is on that sibling's label, the 4 at 8-9; the rows with
    // an extra leaf at the end of the text have no such token and mark the one before.
    QTest::newRow("a whole record removed, found where it was")
        << "1 4 2 0 3 2 8 0 9 0 4 0 5 0"
        << "1 3 2 0 4 0 5 0"
        << "1"
        << "8-19 place;"
        << "8-9 place;"
        << "Stromy se liší víc než jednou změnou: 1. strom má navíc 2. potomka uzlu č. 1 (uzel č. "
           "3, znak 9); pravidlo se zastavilo v uzlu č. 1 (1. strom znak 1, 2. strom znak 1)."
           " Cesta od kořene: 1 › 3."
        << " Stromy se liší na 1 místě: podstrom 3 jen v 1. stromu (3 uzly). Rozdíl 1 z 1: 1. "
           "strom má navíc podstrom 3 (3 uzly): uzel č. 3 (znak 9), potomek uzlu č. 1; ve 2. "
           "stromu by stál za 1. potomkem uzlu č. 1 (znak 9).";
    // The second leaf 2 is missing from the second tree, but as its value equals its sibling's, a
    // rule that compares the children by value finds nothing to name. The line is then 1 without a
    // change, and the sentence has to say that the trees are not the same all the same.
    QTest::newRow("trees that differ though the rule named no change")
        << "1 2 2 0 2 0"
        << "1 1 2 0"
        << "1"
        << "8-11 place;"
        << "6-7 place;"
        << "Stromy nejsou shodné, pravidlo ale žádnou změnu nepojmenovalo: 1. strom má navíc 2. "
           "potomka uzlu č. 1 (uzel č. 3, znak 9); pravidlo porovnalo potomky uzlu č. 1 jen podle "
           "hodnot (1. strom znak 1, 2. strom znak 1)."
           " Cesta od kořene: 1 › 2."
        << " Stromy se liší na 1 místě: podstrom 2 jen v 1. stromu (1 uzel). Rozdíl 1 z 1: 1. "
           "strom má navíc podstrom 2 (1 uzel): uzel č. 3 (znak 9), potomek uzlu č. 1; ve 2. "
           "stromu by stál za 1. potomkem uzlu č. 1 (znak 7).";
}

void WindowTest::clickMarksAndSaysWhereTheAnswerIs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, line);
    QFETCH(QString, marks1);
    QFETCH(QString, marks2);
    QFETCH(QString, sentence);
    QFETCH(QString, list);
    // insert() leaves the cursor behind the text, as typing does. ExpectCursorAtFirstMark counts
    // on that for a field that ends up without marks.
    Field("Edit1")->insert(first);
    Field("Edit2")->insert(second);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), line);
    QCOMPARE(Marks("Edit1"), marks1);
    QCOMPARE(Marks("Edit2"), marks2);
    ExpectCursorAtFirstMark("Edit1");
    ExpectCursorAtFirstMark("Edit2");
    // The result field is never a place itself; only the two tree fields carry marks.
    QCOMPARE(Marks("Edit3"), QString());
    QCOMPARE(Field("Edit3")->toolTip(),
             AnswerHint(sentence + list, !marks1.isEmpty() || !marks2.isEmpty(), !list.isEmpty()));
    // The description for assistive tools is the bare sentence and list, without the lines about
    // keys that the tooltip adds. The two are set apart, so both are checked.
    QCOMPARE(Field("Edit3")->accessibleDescription(), sentence + list);
    // What a screen reader is given.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(Field("Edit3"));
    // Asking Qt's accessibility interface checks what is really handed on, not just the property
    // stored on the widget.
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->text(QAccessible::Description), sentence + list);
}

void WindowTest::errorIsMarkedOnceTheReportIsDismissed_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("marks1");
    QTest::addColumn<QString>("marks2");
    QTest::addColumn<QString>("hint");
    const QString kept = " Výsledek je z předchozího porovnání.";
    QTest::newRow("bad token in the first text")
        << "5 0 abc"
        << "6 0"
        << "4-7 place;"
        << ""
        << "Porovnání skončilo chybou: 1. strom, znak 5." + kept;
    // Both texts hold a bad token. The first text is read first, so its fault is reported and the
    // second field gets no mark, although its own token is as bad.
    QTest::newRow("bad tokens in both texts: the first text's")
        << "x 0"
        << "y 0"
        << "0-1 place;"
        << ""
        << "Porovnání skončilo chybou: 1. strom, znak 1." + kept;
    // A lone sign is not a number. Five spaces separate it from the 0, which puts it at offset 8
    // and so at character 9.
    QTest::newRow("bad token after a run of spaces")
        << "5 0     +"
        << "5 0"
        << "8-9 place;"
        << ""
        << "Porovnání skončilo chybou: 1. strom, znak 9." + kept;
    // The first text, "5 1", is a tree that breaks off, which alone would give -1. The bad token
    // in the second text wins, so the numbers of both texts are read before a tree is judged. Its
    // four letters take six bytes, hence the mark 4-10.
    QTest::newRow("bad token of multi-byte characters in the second text")
        << "5 1"
        << "5 0 žluť 0"
        << ""
        << "4-10 place;"
        << "Porovnání skončilo chybou: 2. strom, znak 5." + kept;
    // The token -1 is a valid number, so this error comes from its use as a child count and not
    // from reading it; the mark covers the count alone, at 2-4.
    QTest::newRow("negative child count in the first tree")
        << "5 -1"
        << "5 0"
        << "2-4 place;"
        << ""
        << "Porovnání skončilo chybou: 1. strom, znak 3." + kept;
    QTest::newRow("negative child count in the second tree, after spaces")
        << "5 0"
        << "   1 1 2 -1"
        << ""
        << "9-11 place;"
        << "Porovnání skončilo chybou: 2. strom, znak 10." + kept;
}

// The answer before the error stays in Edit3, and its hint says that the request ended in an
// error and where; the error's place is marked, and the hint written, only once the report has
// gone.
void WindowTest::errorIsMarkedOnceTheReportIsDismissed()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, marks1);
    QFETCH(QString, marks2);
    QFETCH(QString, hint);
    // A first comparison puts "1 5 6" and its hint in place, so that the later checks can show
    // what an error leaves of an earlier answer.
    Field("Edit1")->setText("5 0");
    Field("Edit2")->setText("6 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    const QString answerHint = Field("Edit3")->toolTip();
    QVERIFY(!answerHint.isEmpty());
    Field("Edit1")->setText(first.toStdString());
    Field("Edit2")->setText(second.toStdString());
    std::optional<ReportSeen> seen;
    // These starting values match none of the expected ones, so the test also fails if the timer
    // never reads the fields.
    QString marksWhileShown = "not read";
    QString hintWhileShown = "not read";
    // Queued ahead of DismissNextReport, so that the fields are read inside the box's event loop
    // before it is dismissed. At that moment no mark of the error may be set and the hint must
    // still be the earlier answer's.
    QTimer::singleShot(0, [this, &marksWhileShown, &hintWhileShown] {
        marksWhileShown = Marks("Edit1") + Marks("Edit2");
        hintWhileShown = Field("Edit3")->toolTip();
    });
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(marksWhileShown, QString());
    QCOMPARE(hintWhileShown, answerHint);
    QCOMPARE(Marks("Edit1"), marks1);
    QCOMPARE(Marks("Edit2"), marks2);
    ExpectCursorAtFirstMark("Edit1");
    ExpectCursorAtFirstMark("Edit2");
    QCOMPARE(Text("Edit3"), QString("1 5 6"));
    QCOMPARE(Field("Edit3")->toolTip(), hint);
    QCOMPARE(Field("Edit3")->accessibleDescription(), hint);
}

void WindowTest::errorBeforeAnyAnswerKeepsNoResult()
{
    // Without an earlier answer the hint is the error's sentence alone, lacking the remark that
    // the result comes from a previous comparison. The x stands at offset 6 and is called
    // character 7.
    Field("Edit1")->setText("5 0");
    Field("Edit2")->setText("1 1 2 x");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(Text("Edit3"), QString());
    QCOMPARE(Field("Edit3")->toolTip(), QString("Porovnání skončilo chybou: 2. strom, znak 7."));
}

void WindowTest::resultIsShownFromItsStart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("typedBefore"); // into Edit3, which then keeps the focus
    QTest::addColumn<QString>("line");
    QTest::newRow("nine-digit labels exchanged") << "1 2 340908721 0 999795048 0"
                                                 << "1 2 999795048 0 340908721 0"
                                                 << ""
                                                 << "1 340908721 999795048";
    // The line carries the extra leaf's label negated. The negative of -2147483648 is 2147483648,
    // one more than a signed 32-bit integer can hold, so the sign must be turned in a wider type
    // for this row to pass.
    QTest::newRow("the most negative leaf") << "1 1 2 0"
                                            << "1 2 2 0 -2147483648 0"
                                            << ""
                                            << "1 2147483648";
    QTest::newRow("after a long text typed into the result field, with the focus there")
        << "1 2 340908721 0 999795048 0"
        << "1 2 999795048 0 340908721 0" << QString(60, QChar('7')) << "1 340908721 999795048";
    // The new line is a single character, while the field was scrolled and selected over sixty. A
    // cursor, selection or scroll position kept from the old text would show here.
    QTest::newRow("a short line after a long one selected")
        << "5 0"
        << "5 0" << QString(60, QChar('8')) << "1";
}

// Edit3 shows a new line as the platform's edit shows a new text: from its start, the cursor
// at 0 and nothing selected, so that the verdict is in view whatever follows it.
void WindowTest::resultIsShownFromItsStart()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, typedBefore);
    QFETCH(QString, line);
    LineEditor* const result = Field("Edit3");
    if (!typedBefore.isEmpty()) {
        // Typing sixty digits scrolls the field away from its start and selectAll() adds a
        // selection, so the click has both to undo.
        result->setFocus();
        QTest::keyClicks(result, typedBefore);
        result->selectAll();
    }
    Field("Edit1")->setText(first.toStdString());
    Field("Edit2")->setText(second.toStdString());
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), line);
    QCOMPARE(result->cursorPosition(), std::size_t{0});
    QVERIFY(!result->hasSelectedText());
    QApplication::processEvents(); // the field paints what the click changed
    // The rectangle of the first character must be inside the field, which proves that the field
    // has scrolled back; the cursor's position alone would not show that.
    const QRect verdict = result->characterRect(0);
    QVERIFY(!verdict.isEmpty());
    QVERIFY(result->rect().contains(verdict));
}

// A field whose text did not change loses its marks too when the next answer names nothing
// there, also when that answer is an error.
void WindowTest::nextClickReplacesEveryMark()
{
    Field("Edit1")->insert("1 2 2 0 3 0");
    Field("Edit2")->insert("1 2 3 0 2 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Marks("Edit2"), QString("8-11 place;"));
    // The trailing x at offset 12 turns the request into an error in the first text. The second
    // field has not been touched since its mark was set, so only the new answer can take the mark
    // 8-11 away.
    Field("Edit1")->setText("1 2 2 0 3 0 x");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(Marks("Edit1"), QString("12-13 place;"));
    QCOMPARE(Marks("Edit2"), QString());
    // Five numbers are an odd count, which gives -1 and a mark on the last of them, at 8-9. No
    // report opens this time, so none is dismissed.
    Field("Edit1")->setText("1 2 2 0 3");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("-1"));
    QCOMPARE(Marks("Edit1"), QString("8-9 place;"));
    QCOMPARE(Marks("Edit2"), QString());
}

void WindowTest::editClearsThatFieldsMarks()
{
    Field("Edit1")->insert("1 2 2 0 3 0");
    Field("Edit2")->insert("1 2 3 0 2 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Marks("Edit1"), QString("4-7 place;"));
    // The click left the cursor at the mark's start, offset 4, and taking the focus does not move
    // it, so the 7 lands in front of the 2 and makes "72".
    Field("Edit1")->setFocus();
    QTest::keyClick(Field("Edit1"), Qt::Key_7);
    QCOMPARE(Marks("Edit1"), QString());
    QCOMPARE(Marks("Edit2"), QString("8-11 place;"));
    QCOMPARE(Text("Edit1"), QString("1 2 72 0 3 0")); // typed at the mark's start
}

// About 10 MB in each field: a chain, the second one with a leaf more at its bottom, so that
// both places lie near the end of their texts.
void WindowTest::placeNearTheEndOfALongTextIsInView()
{
    constexpr std::size_t kNodes = 1'200'000;
    const std::string first = ChainText(kNodes);
    const std::string second = ChainText(kNodes, true);
    QVERIFY(first.size() > 10'000'000);
    Field("Edit1")->setText(first);
    Field("Edit2")->setText(second);
    // Both cursors are sent to the start first, so that only the marking can bring them to the far
    // end and scroll the fields there.
    Field("Edit1")->setCursorPosition(0);
    Field("Edit2")->setCursorPosition(0);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 -%1").arg(kNodes + 1));
    QApplication::processEvents(); // the fields paint what the click changed
    // Tree 1 lacks the leaf after the last node's count, which the field marks.
    const std::size_t lacking = first.size() - 1;
    // The added leaf is "1200001 0", nine bytes, and ends the second text, so its label starts
    // nine bytes before the end.
    const std::size_t leaf = second.size() - (std::to_string(kNodes + 1) + " 0").size();
    QCOMPARE(Marks("Edit1"), QString("%1-%2 place;").arg(lacking).arg(first.size()));
    QCOMPARE(Marks("Edit2"), QString("%1-%2 place;").arg(leaf).arg(second.size()));
    for (const char* name : {"Edit1", "Edit2"}) {
        ExpectCursorAtFirstMark(name);
        const LineEditor* field = Field(name);
        const QRect place = field->characterRect(field->marks().front().begin);
        QVERIFY2(!place.isEmpty() && field->rect().contains(place), name);
    }
    // Numbers grouped as Czech groups them, the path folded in its middle where the first tree's
    // path is folded, so that its nodes stand beside their partners.
    const QLocale czech("cs_CZ");
    QCOMPARE(Field("Edit3")->toolTip(),
             AnswerHint(Field("Edit3")->accessibleDescription(), true, true));
    // The path has 1,200,001 nodes. Two are shown at its start and five at its end, which leaves
    // 1,199,994, or kNodes - 6, for the folded middle. Labels are printed as they stand in the
    // text, while node numbers, positions and amounts are grouped by the locale. QString::arg
    // reads up to two digits after the percent sign, so %10 is a marker of its own and not %1
    // followed by a zero.
    QCOMPARE(
        Field("Edit3")->accessibleDescription(),
        QString("2. strom má navíc list %1: uzel č. %2, znak %3. Cesta od kořene: 1 › 2 › ⋯ "
                "%4 uzlů ⋯ › %10 › %5 › %6 › %7 › %1. Stromy se liší na 1 místě: podstrom %1 jen "
                "ve 2. stromu (1 uzel). Rozdíl 1 z 1: 2. strom má navíc podstrom %1 (1 "
                "uzel): uzel č. %2 (znak %3), potomek uzlu č. %8; v 1. stromu by stál jako "
                "1. potomek uzlu č. %8 (znak %9).")
            .arg(kNodes + 1)
            .arg(czech.toString(static_cast<qulonglong>(kNodes + 1)))
            .arg(czech.toString(static_cast<qulonglong>(leaf + 1)))
            .arg(czech.toString(static_cast<qulonglong>(kNodes - 6)))
            .arg(kNodes - 2)
            .arg(kNodes - 1)
            .arg(kNodes)
            .arg(czech.toString(static_cast<qulonglong>(kNodes)))
            .arg(czech.toString(static_cast<qulonglong>(lacking + 1)))
            .arg(kNodes - 3));
}

// The marks move the cursors of the fields, never the focus.
void WindowTest::markingLeavesTheFocusWhereItIs()
{
    Field("Edit1")->insert("1 2 2 0 3 0");
    Field("Edit2")->insert("1 2 3 0 2 0");
    Field("Edit3")->setFocus();
    // click() presses the button without the mouse; a mouse click could itself move the focus to
    // the button and hide what the marking does.
    Button()->click();
    QCOMPARE(Marks("Edit2"), QString("8-11 place;"));
    QCOMPARE(QApplication::focusWidget(), Field("Edit3"));
}

void WindowTest::errorsShowTheReportAndKeepTheFields_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad token") << "abc"
                               << "5 0"
                               << "'abc' is not a valid integer value.";
    // The token has to appear letter for letter. If the box took its text for rich text, the tags
    // would vanish and the x would be bold.
    QTest::newRow("markup stays text") << "<b>x</b> 0"
                                       << "5 0"
                                       << "'<b>x</b>' is not a valid integer value.";
    QTest::newRow("non-ASCII token") << "5 0"
                                     << "žluť 0"
                                     << "'žluť' is not a valid integer value.";
    QTest::newRow("negative child count") << "5 -1"
                                          << "5 0"
                                          << "Range check error.";
}

void WindowTest::errorsShowTheReportAndKeepTheFields()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    Field("Edit1")->insert(first);
    Field("Edit2")->insert(second);
    // Text put in the result field beforehand shows that an error writes nothing there, not even
    // an empty line.
    Field("Edit3")->insert("before");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QCOMPARE(seen->title, QCoreApplication::applicationName());
    QCOMPARE(seen->text, message);
    QCOMPARE(seen->format, Qt::PlainText);
    QVERIFY(seen->hasIcon);
    QCOMPARE(seen->standardButtons, QDialogButtonBox::Ok);
    QCOMPARE(seen->buttonCount, 1);
    QCOMPARE(seen->copied, message);
    QCOMPARE(Text("Edit1"), first);
    QCOMPARE(Text("Edit2"), second);
    QCOMPARE(Text("Edit3"), QString("before"));
    // Still usable afterwards.
    Field("Edit1")->setText("5 0");
    Field("Edit2")->setText("6 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 5 6"));
}

void WindowTest::longMessageReportFitsTheScreen()
{
    // A million digits are far beyond any integer type the program could read them into, so the
    // token is reported as invalid, and the message is much longer than a screen can show.
    const QString token(1'000'000, QChar('7'));
    Field("Edit1")->setText(token.toStdString());
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    QVERIFY(seen->available.contains(seen->frame));
    QVERIFY(seen->hasDetails);
    QVERIFY(seen->text.startsWith("'777"));
    QVERIFY(seen->text.endsWith("7' is not a valid integer value."));
    // The shown text keeps the start and the end of the message around an ellipsis, U+2026.
    // Copying must still give the whole message, from the box as well as from its details.
    QVERIFY(seen->text.contains(QChar(0x2026)));
    const QString whole = "'" + token + "' is not a valid integer value.";
    QCOMPARE(seen->copied, whole);
    QCOMPARE(seen->copiedFromDetails, whole);
}

void WindowTest::reportShowsControlCharactersAsPictures_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("lengthy"); // repeated until the details are needed
    QTest::newRow("tab") << "1\t2"
                         << "1\u24092" << false;
    QTest::newRow("line feed") << "1\n2"
                               << "1\u240a2" << false;
    QTest::newRow("carriage return and line feed") << "1\r\n"
                                                   << "1\u240d\u240a" << false;
    QTest::newRow("no-break space") << "1\u00a02"
                                    << "1\u237d2" << false;
    // The NUL is added as a QChar, because a string literal converted to QString ends at its first
    // NUL and the rest of the token would be lost. It is tried at the start, in the middle and at
    // the end, where a text treated as a C string would break off in different ways.
    const QChar nul(0);
    QTest::newRow("NUL at the start of a token") << nul + QString("12") << "\u240012" << false;
    QTest::newRow("NUL in the middle of a token") << "1" + QString(nul) + "2"
                                                  << "1\u24002" << false;
    QTest::newRow("NUL at the end of a token") << "12" + QString(nul) << "12\u2400" << false;
    QTest::newRow("tabs in a long message, in the details") << "7\t"
                                                            << "7\u2409" << true;
}

// The token reaches the report through a field that keeps what a paste brought in.
void WindowTest::reportShowsControlCharactersAsPictures()
{
    QFETCH(QString, token);
    QFETCH(QString, shown);
    QFETCH(bool, lengthy);
    // The long token is 100,000 times two characters plus a final 7, which is enough for the
    // report to need its details.
    const QString first = lengthy ? token.repeated(100'000) + "7" : token;
    const QString pictured = lengthy ? shown.repeated(100'000) + "7" : shown;
    Field("Edit1")->insert(first);
    Field("Edit2")->insert("5 0");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    const QString message = "'" + first + "' is not a valid integer value.";
    // Only what is shown uses pictures. What is copied must hold the characters that were really
    // in the field, so that the token can be searched for or pasted back.
    QCOMPARE(seen->copied, message);
    if (lengthy) {
        QVERIFY(seen->hasDetails);
        QVERIFY(seen->text.startsWith("'" + shown));
        QCOMPARE(seen->detailsShown, "'" + pictured + "' is not a valid integer value.");
        QCOMPARE(seen->copiedFromDetails, message);
        QCOMPARE(seen->copiedFromLabel, message); // the label shows only part of it
    } else {
        QVERIFY(!seen->hasDetails);
        QCOMPARE(seen->text, "'" + pictured + "' is not a valid integer value.");
        // The tokens of the short rows are three characters long, so the three after the opening
        // quote are the raw token: for the tab row "1", a tab and "2", without a picture.
        QCOMPARE(seen->copiedFromLabel, message.mid(1, 3));
    }
}

void WindowTest::enterInAFieldComparesNothing()
{
    QTest::keyClicks(Field("Edit1"), "5 0");
    QTest::keyClick(Field("Edit1"), Qt::Key_Return);
    QTest::keyClicks(Field("Edit2"), "5 0");
    // Both texts are complete by now, so a comparison started by Enter would write "1" and the
    // check on the empty result field would fail.
    QTest::keyClick(Field("Edit2"), Qt::Key_Enter);
    QCOMPARE(Text("Edit3"), QString());
}

void WindowTest::tabWalksTheFieldsAndTheButton()
{
    QCOMPARE(QApplication::focusWidget(), Field("Edit1"));
    // The walk ends where it began, so it also covers the step from the last control round to the
    // first. Each key goes to the widget that has the focus at that moment, as it would from a
    // keyboard.
    const QWidget* expected[] = {Field("Edit2"), Button(), Field("Edit3"), Field("Edit1")};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void WindowTest::handTypedResultIsReplaced()
{
    QTest::keyClicks(Field("Edit3"), "typed by hand");
    QTest::keyClicks(Field("Edit1"), "5 0");
    QTest::keyClicks(Field("Edit2"), "5 0");
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1"));
}

void WindowTest::pastedLinesAreCompared_data()
{
    // Each text reaches its field through the clipboard, as insert() or setText() would not take
    // the path of a paste, where the line breaks are dropped.
    QTest::addColumn<QString>("first");  // on the clipboard for Edit1
    QTest::addColumn<QString>("second"); // on the clipboard for Edit2
    QTest::addColumn<QString>("line");
    QTest::newRow("lines copied from a terminal") << "1 2 2 0 3 0\n"
                                                  << "1 2 3 0 2 0\n"
                                                  << "1 2 3";
    QTest::newRow("lines copied from a file saved on Windows") << "1 2 2 0 3 0\r\n"
                                                               << "1 3 2 0 3 0 4 0\r\n"
                                                               << "1 -4";
    QTest::newRow("a line with empty lines after it") << "5 0\n\n\n"
                                                      << "5 0"
                                                      << "1";
}

// A line copied with its line break compares as the line: the paste leaves the break out.
void WindowTest::pastedLinesAreCompared()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, line);
    QApplication::clipboard()->setText(first);
    QTest::keySequence(Field("Edit1"), QKeySequence::Paste);
    QApplication::clipboard()->setText(second);
    QTest::keySequence(Field("Edit2"), QKeySequence::Paste);
    // A line break left in would give an error report: closed here, so that the row fails.
    QString reported;
    {
        // The inner block ends the life of this object as soon as the click has returned, before
        // its text is compared. Without it an unexpected report would hold the click in the box's
        // own event loop and the test would hang instead of failing.
        const ClosingReports closing(reported);
        QTest::mouseClick(Button(), Qt::LeftButton);
    }
    QCOMPARE(reported, QString());
    QCOMPARE(Text("Edit3"), line);
}

void WindowTest::longTextIsKeptWholeAndCompared()
{
    const QString first = QString::fromStdString(ChainText(15'000));
    const QString second = QString::fromStdString(ChainText(15'000, true));
    QVERIFY(first.size() > 100'000);
    Field("Edit1")->insert(first);
    Field("Edit2")->insert(second);
    // The sizes are compared before the click, so that a field which cuts long texts is found out
    // here and not through a puzzling result. For comparison, a QLineEdit keeps 32,767 characters
    // unless told otherwise.
    QCOMPARE(Text("Edit1").size(), first.size());
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 -15001"));
}

void WindowTest::keptBlocksGoBackAfterAnAnswer()
{
    // Large enough for the sequences and trees to take big blocks, which a request keeps.
    Field("Edit1")->setText(ChainText(300'000));
    Field("Edit2")->setText(ChainText(300'000, true));
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 -300001"));
    // Something must be held right after the answer; otherwise the later check for zero would pass
    // without any block having been given back.
    QVERIFY(CachedBlockBytes() > 0);
    // No further click: the window's own timer gives them back.
    QTRY_COMPARE_WITH_TIMEOUT(CachedBlockBytes(), std::size_t{0}, 10'000);
}

void WindowTest::waitCursorWhileALongRequestRuns_data()
{
    QTest::addColumn<int>("nodes");           // of each chain
    QTest::addColumn<bool>("bad");            // a bad token at the end of the second text
    QTest::addColumn<QString>("whenWritten"); // the cursor when the answer reaches Edit3
    // The short row guards the other side: a brief request must not make the cursor flicker.
    QTest::newRow("short texts: no wait cursor") << 1000 << false << "arrow";
    QTest::newRow("texts of 11 MB each: the wait cursor until the answer is written")
        << 1'200'000 << false << "wait";
    QTest::newRow("texts of 11 MB each ending in an error: gone before the box")
        << 1'200'000 << true << "not written";
}

// The window has one thread, so the cursor is read where the click's own work goes on: when
// the answer reaches Edit3, and while the error box is open; after the click it is gone.
void WindowTest::waitCursorWhileALongRequestRuns()
{
    QFETCH(int, nodes);
    QFETCH(bool, bad);
    QFETCH(QString, whenWritten);
    // No override cursor is reported as "arrow". Any other override than the wait cursor comes out
    // as its number, so that a failure shows which one was set.
    const auto shape = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor == nullptr) {
            return QString("arrow");
        }
        return cursor->shape() == Qt::WaitCursor ? QString("wait")
                                                 : QString::number(cursor->shape());
    };
    Field("Edit1")->setText(ChainText(std::size_t(nodes)));
    Field("Edit2")->setText(ChainText(std::size_t(nodes), true) + (bad ? " x" : ""));
    QString written = "not written";
    // The signal is emitted and handled in the same thread, so the lambda runs inside the click,
    // at the moment the answer is written. On an error the result field is not written, and the
    // starting value "not written" is then the expected one.
    connect(Field("Edit3"), &LineEditor::textChanged, this,
            [&written, &shape] { written = shape(); });
    QString whileReported = "no report";
    std::optional<ReportSeen> seen;
    if (bad) {
        // Started before the dismissal, so that the cursor is read while the box is still open.
        // The wait cursor must be gone by then, since the box waits for the user and not the other
        // way round.
        QTimer::singleShot(0, [&whileReported, &shape] { whileReported = shape(); });
        DismissNextReport(seen);
    }
    QTest::mouseClick(Button(), Qt::LeftButton);
    // The lambda refers to local variables of this function, while the form lives on until
    // cleanup(). The connection is cut here, ahead of the first comparison that could leave the
    // function.
    disconnect(Field("Edit3"), &LineEditor::textChanged, this, nullptr);
    QCOMPARE(written, whenWritten);
    QCOMPARE(seen.has_value(), bad);
    QCOMPARE(whileReported, QString(bad ? "arrow" : "no report"));
    QCOMPARE(shape(), QString("arrow"));
}

void WindowTest::captionsShowWholeWithoutOverlap()
{
    QWidget* window = form_->Handle();
    QCOMPARE(window->windowTitle(), QString("Porovnání stromů"));
    QCOMPARE(Button()->text(), QString("Porovnej"));
    QVERIFY(!Button()->isDefault());
    QVERIFY(!Button()->autoDefault());
    QList<QWidget*> controls;
    for (const char* name : {"Label1", "Label2", "Edit1", "Edit2", "Button1", "Edit3"}) {
        QWidget* control = window->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, name);
        controls.append(control);
    }
    QCOMPARE(Field("Edit1")->geometry(), QRect(56, 12, 121, 21));
    QCOMPARE(Field("Edit3")->geometry(), QRect(288, 26, 121, 21));
    QCOMPARE(Button()->geometry(), QRect(192, 24, 75, 25));
    for (const char* name : {"Label1", "Label2"}) {
        const auto* label = window->findChild<QLabel*>(name);
        // The drawn width of the caption must fit into the label; a caption that is too wide would
        // be cut at the label's edge without any other sign.
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
    }
    // The inner loop starts after the outer index, so each pair of the six controls is checked
    // once, fifteen pairs in all, and no control is compared with itself. Rectangles that merely
    // touch do not count as overlapping.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(
                !controls[i]->geometry().intersects(controls[j]->geometry()),
                qPrintable(controls[i]->objectName() + " overlaps " + controls[j]->objectName()));
        }
    }
}

void WindowTest::qtTextsFollowTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("details");
    QTest::newRow("Czech") << "cs_CZ"
                           << "&Zpět"
                           << "Ukázat podrobnosti...";
    QTest::newRow("English") << "en_GB"
                             << "&Undo"
                             << "Show Details...";
}

// The fields' context menu and the report's details button come from Qt's own translations;
// the captions stay as they are.
void WindowTest::qtTextsFollowTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, undo);
    QFETCH(QString, details);
    InstallTranslations("stromy", locale.toStdString());
    // The menu belongs to the caller, so the pointer frees it at the end of the test.
    const std::unique_ptr<QMenu> menu(Field("Edit1")->createStandardContextMenu());
    const QString first = menu->actions().value(0)->text();
    // A menu text may carry its shortcut after a tab character, which can differ between
    // platforms; only the part before the tab is compared.
    QCOMPARE(first.section(u'\t', 0, 0), undo);
    QCOMPARE(Button()->text(), QString("Porovnej"));

    // Ten thousand digits make the message too long to show whole, which brings up the details
    // button whose caption is wanted.
    Field("Edit1")->setText(std::string(10'000, '7'));
    QString caption;
    // The probe used elsewhere is not needed here: this timer reads one caption inside the box's
    // loop and then accepts the dialog, which lets the click return. If the button is not found,
    // the caption stays empty and the last comparison fails.
    QTimer::singleShot(0, [&caption] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        if (auto* button = box->findChild<QPushButton*>("ErrorDetailsButton")) {
            caption = button->text();
        }
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->accept();
        }
    });
    QTest::mouseClick(Button(), Qt::LeftButton);
    // Set before the last comparison, because a failing QCOMPARE leaves the function at once and
    // would skip it, with the row's language still installed for the tests that follow.
    InstallTranslations("stromy", "C");
    QCOMPARE(caption, details);
}

// An edit inside a text leaves it in two pieces in the field, which the click reads whole.
void WindowTest::textEditedInsideIsComparedAsItReads()
{
    Field("Edit1")->insert("1 2 9 0 3 0");
    // Offset 5 is just behind the 9, so Backspace removes it and the 2 takes its place, giving "1
    // 2 2 0 3 0".
    Field("Edit1")->setCursorPosition(5);
    QTest::keyClick(Field("Edit1"), Qt::Key_Backspace);
    QTest::keyClick(Field("Edit1"), Qt::Key_2);
    Field("Edit2")->insert("1 2 3 0 2 0");
    Field("Edit2")->setCursorPosition(0);
    // The space in front shifts the second text by one byte, so the moved subtree is marked at
    // 9-12 where the text without it has 8-11. The trees themselves are unchanged.
    QTest::keyClick(Field("Edit2"), Qt::Key_Space);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), QString("1 2 3"));
    QCOMPARE(Marks("Edit1"), QString("4-7 place;"));
    QCOMPARE(Marks("Edit2"), QString("9-12 place;"));
}

void WindowTest::hintShowsTheAnswersPicture_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("picture");
    QTest::newRow("exchange, the pointer resting") << "1 2 2 0 3 0"
                                                   << "1 2 3 0 2 0"
                                                   << "pointer" << true;
    QTest::newRow("exchange, Tab into the field") << "1 2 2 0 3 0"
                                                  << "1 2 3 0 2 0"
                                                  << "focus" << true;
    QTest::newRow("extra leaf") << "1 2 2 0 3 0"
                                << "1 3 2 0 3 0 4 0"
                                << "pointer" << true;
    QTest::newRow("not balanced") << "1 2 2 1 3 1 4 0 5 0"
                                  << "5 0"
                                  << "focus" << true;
    // The second text is no complete tree and there is no list of differences, but the node that
    // waits for its children can still be drawn.
    QTest::newRow("text ends inside the tree") << "5 0"
                                               << "1 2 2 0"
                                               << "pointer" << true;
    QTest::newRow("more than one change") << "1 2 2 0 2 0"
                                          << "1 2 3 0 3 0"
                                          << "pointer" << true;
    // The root has three children with three leaves each, and one leaf in each group changes: 3 to
    // 30, 7 to 70 and 11 to 110. The changes are spread over the whole width of the tree, so the
    // picture may need to shrink to fit.
    QTest::newRow("three changes far apart, a wide picture")
        << "0 3 1 3 2 0 3 0 4 0 5 3 6 0 7 0 8 0 9 3 10 0 11 0 12 0"
        << "0 3 1 3 2 0 30 0 4 0 5 3 6 0 70 0 8 0 9 3 10 0 110 0 12 0"
        << "pointer" << true;
    // In the rows without a picture there is no tree to draw from a faulty text, or no difference
    // to point at, and the hint must then consist of its sentence alone.
    QTest::newRow("odd count: the sentence only") << "5 0 7"
                                                  << "5 0"
                                                  << "pointer" << false;
    QTest::newRow("empty text: the sentence only") << ""
                                                   << "5 1"
                                                   << "focus" << false;
    QTest::newRow("same trees: the sentence only") << "5 0"
                                                   << "5 0"
                                                   << "pointer" << false;
}

// The sentence above the picture, the picture drawn at the screen's scale where the room beside
// the window holds it, the whole hint on the screen and off the window: none of its fields, the
// button or their marks covered.
void WindowTest::hintShowsTheAnswersPicture()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, how);
    QFETCH(bool, picture);
    Compare(qPrintable(first), qPrintable(second));
    ShowHint(how);
    QCOMPARE(HintText(), Field("Edit3")->toolTip());
    // The comparison is run again outside the window, which gives the test the excerpt and the
    // list from which the expected picture and key lines are worked out.
    const Answer answer = RunComparisonWithPlaces(first.toStdString(), second.toStdString());
    QCOMPARE(Field("Edit3")->toolTip(),
             AnswerHint(Field("Edit3")->accessibleDescription(),
                        !Field("Edit1")->marks().empty() || !Field("Edit2")->marks().empty(),
                        !answer.differences.changes.empty()));
    QCOMPARE(PictureShown(), picture);
    // The hint is placed in screen coordinates, so the field's corner is mapped to the screen
    // before the two are compared.
    const QRect hint = Hint()->geometry();
    const QRect field(Field("Edit3")->mapToGlobal(QPoint(0, 0)), Field("Edit3")->size());
    QVERIFY(!hint.intersects(field));
    const QScreen* screen = Field("Edit3")->screen();
    const QRect available = screen->availableGeometry();
    QVERIFY(available.contains(hint));
    // Off the window, unless the window leaves the screen no room for the hint on either side
    // (a screen of 400 x 300 at scale 2, a long list's sentence): then beside Edit3 alone.
    const QRect frame = form_->Handle()->frameGeometry();
    if (hint.intersects(frame)) {
        // Covering the window is allowed only if the hint fits neither below nor above it. Both
        // strips between the window's frame and the edge of the screen must therefore be lower
        // than the hint.
        QVERIFY(available.bottom() - frame.bottom() < hint.height() &&
                frame.top() - available.top() < hint.height());
    }
    if (picture) {
        const auto* view = Hint()->findChild<QWidget*>("HintPicture");
        const QString text = HintText();
        QVERIFY(view->geometry().top() >
                Hint()->findChild<QLabel*>("HintText")->geometry().bottom());
        // Not stretched: the picture laid out at the screen's ratio, pixel for pixel, or where
        // the room between the window and the screen's edge is too small for it, shrunk to no
        // less than 60 %, and cut to the room where that is still too tall.
        // Where the answer lists its differences, the picture is that of the first.
        const auto drawn =
            AnswerPicture(answer.differences.excerpts.empty() ? answer.places.excerpt
                                                              : answer.differences.excerpts.front(),
                          first.toStdString(), second.toStdString());
        const double ratio = screen->devicePixelRatio();
        const QSize size = drawn->SizeAt(ratio, QToolTip::font());
        // SizeAt is given the screen's ratio and its result is in device pixels, so it is divided
        // by that ratio to compare with widget sizes. Rounding up keeps the last partial pixel:
        // 301 device pixels at ratio 1.5 are 200.67 and need a widget of 201.
        const QSize natural(static_cast<int>(std::ceil(size.width() / ratio)),
                            static_cast<int>(std::ceil(size.height() / ratio)));
        if (view->size() != natural) {
            // The room is the strip on the side where the hint stands: below the window if the
            // hint starts under the frame's bottom, otherwise above it.
            const int room = hint.top() > frame.bottom() ? available.bottom() - frame.bottom()
                                                         : frame.top() - available.top();
            // Puts the natural picture's height in place of the present one. A hint 300 high with
            // a view of 200 and a natural height of 260 would need 360; shrinking is justified
            // only if that exceeds the room, so a picture shrunk without need fails here.
            QVERIFY(hint.height() - view->height() + natural.height() > room);
            const QSize smallest = drawn->SizeAt(ratio * kSmallestHintShrink, QToolTip::font());
            // The lower bound is rounded down, while the natural size was rounded up, so a
            // difference of less than a pixel in the shrunk picture does not fail the test.
            QVERIFY(view->width() >= std::floor(smallest.width() / ratio));
            // Cut, where even 60 % is too tall: the hint fills the room.
            QVERIFY(view->height() >= std::floor(smallest.height() / ratio) ||
                    hint.height() >= room);
        }
        QVERIFY(view->width() <= natural.width() && view->height() <= natural.height());
    }
}

void WindowTest::escDismissesTheHint_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("shown by the pointer") << "pointer";
    QTest::newRow("shown by the focus") << "focus";
}

// Esc hides the hint and does nothing else; the pointer resting on the field, or the focus
// staying there, does not bring it back, but a new rest or a new focus does.
void WindowTest::escDismissesTheHint()
{
    QFETCH(QString, how);
    Compare("1 2 2 0 3 0", "1 2 3 0 2 0");
    ShowHint(how);
    // Esc goes to whatever has the focus. When the pointer brought the hint up, that need not be
    // Edit3, and the hint must close all the same.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(!HintShown());
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(Text("Edit3"), QString("1 2 3"));
    QCOMPARE(Marks("Edit1"), QString("4-7 place;"));
    QTest::qWait(1000); // longer than a tooltip's wait
    QVERIFY(!HintShown());
    // The pointer coming back to rest, or the focus coming back, shows it again.
    ShowHint(how);
    QVERIFY(PictureShown());
}

// With no room beside the window, the hint lies below or above Edit3 alone, off the field.
void WindowTest::hintGoesBesideTheFieldWhereTheWindowFillsTheScreen()
{
    const QRect available = form_->Handle()->screen()->availableGeometry();
    form_->Handle()->setGeometry(available);
    // A window system may apply the new size some time later, so the test waits until the frame
    // really leaves no room above or below before it asks for the hint.
    QTRY_VERIFY(form_->Handle()->frameGeometry().height() >= available.height());
    Compare("1 2 2 0 3 0", "1 2 3 0 2 0");
    ShowHint("focus");
    QVERIFY(PictureShown());
    const QRect hint = Hint()->geometry();
    const QRect field(Field("Edit3")->mapToGlobal(QPoint(0, 0)), Field("Edit3")->size());
    QVERIFY(!hint.intersects(field));
    QVERIFY(available.contains(hint));
}

void WindowTest::hintStaysWhileThePointerOrTheFocusIsOnIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("keptByFocus");
    QTest::newRow("shown by the pointer, which moves onto the hint and away") << "pointer" << false;
    QTest::newRow("shown by the focus, which the pointer's going does not end") << "focus" << true;
}

void WindowTest::hintStaysWhileThePointerOrTheFocusIsOnIt()
{
    QFETCH(QString, how);
    QFETCH(bool, keptByFocus);
    Compare("1 2 2 0 3 0", "1 2 3 0 2 0");
    // Puts the pointer on the field before either way of showing the hint. In the focus row
    // ShowHint leaves the pointer alone, and without this move the pointer would have no field to
    // leave in the steps that follow.
    QTest::mouseMove(Field("Edit3"), QPoint(20, 10));
    ShowHint(how);
    // Down from the field onto the hint, over the strip of the window between them.
    QTest::mouseMove(Field("Edit3"), QPoint(20, Field("Edit3")->height() - 1));
    QTest::mouseMove(form_->Handle(),
                     QPoint(Field("Edit3")->x() + 20, form_->Handle()->height() - 1));
    // The waits give a pending hide time to happen; checking at once would pass even if the hint
    // were about to close.
    QTest::qWait(300);
    QVERIFY(HintShown());
    QTest::mouseMove(Hint(), QPoint(20, 2));
    QTest::qWait(300);
    QVERIFY(HintShown());
    QTest::mouseMove(Field("Edit1"));
    if (keptByFocus) {
        QTest::qWait(300);
        QVERIFY(HintShown());
        // Once the pointer is away the focus alone keeps the hint. Tab moves it on from Edit3 to
        // Edit1, and with neither reason left the hint has to go.
        QTest::keyClick(Field("Edit3"), Qt::Key_Tab);
    }
    QTRY_VERIFY(!HintShown());
}

void WindowTest::editOfAFieldClearsThePictureWithTheMarks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("edit");
    QTest::newRow("a digit typed into the first field") << "Edit1"
                                                        << "key";
    QTest::newRow("a Backspace in the second field") << "Edit2"
                                                     << "backspace";
    QTest::newRow("the second field's text pasted over") << "Edit2"
                                                         << "paste";
}

// The sentence stays: it says what the last answer was.
void WindowTest::editOfAFieldClearsThePictureWithTheMarks()
{
    QFETCH(QString, field);
    QFETCH(QString, edit);
    Compare("1 2 2 0 3 0", "1 2 3 0 2 0");
    const QString sentence = Field("Edit3")->toolTip();
    LineEditor* edited = Field(qPrintable(field));
    edited->setFocus();
    if (edit == "key") {
        QTest::keyClick(edited, Qt::Key_7);
    } else if (edit == "backspace") {
        // The cursor stands at the mark's start, offset 8, so Backspace removes the space before
        // it and "0 2" becomes "02". The edit lies just outside the marked range and must clear
        // the mark nonetheless.
        QTest::keyClick(edited, Qt::Key_Backspace);
    } else {
        // This is the very text the field already holds. Replacing a text by an equal one still
        // counts as an edit, so the marks and the picture must go even though nothing reads
        // differently.
        QApplication::clipboard()->setText("1 2 3 0 2 0");
        QTest::keySequence(edited, QKeySequence::SelectAll);
        QTest::keySequence(edited, QKeySequence::Paste);
    }
    QCOMPARE(Marks(qPrintable(field)), QString());
    ShowHint("pointer");
    QCOMPARE(HintText(), sentence);
    // Editing one of the two fields is enough to remove the picture, since it was drawn from both
    // texts.
    QVERIFY(!PictureShown());
}

void WindowTest::errorLeavesNoPictureOfThePreviousAnswer()
{
    Compare("1 2 2 0 3 0", "1 2 3 0 2 0");
    ShowHint("pointer");
    QVERIFY(PictureShown());
    // The hint is closed before the next request, so that the hint checked at the end is one newly
    // shown and not the old window left open.
    QTest::mouseMove(Field("Edit1"));
    QTRY_VERIFY(!HintShown());
    Field("Edit1")->setText("1 2 2 0 3 x");
    std::optional<ReportSeen> seen;
    DismissNextReport(seen);
    QTest::mouseClick(Button(), Qt::LeftButton);
    QVERIFY(seen.has_value());
    // A window manager gives the window back its activation, without which no hint shows.
    form_->Handle()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_->Handle()));
    ShowHint("pointer");
    QVERIFY(!HintText().isEmpty());
    QVERIFY(!PictureShown());
}

void WindowTest::f8InTheResultStepsThroughTheDifferences_data()
{
    QTest::addColumn<QString>("keys"); // F8 as "+", Shift+F8 as "-"
    QTest::addColumn<int>("current");  // the entry then shown, from 1
    QTest::newRow("after the click, the first") << "" << 1;
    QTest::newRow("F8, the second") << "+" << 2;
    QTest::newRow("F8 twice, the last") << "++" << 3;
    // The steps run in a circle: three entries and three steps forward lead back to the first, and
    // one step back from the first leads to the third.
    QTest::newRow("F8 past the last, round to the first") << "+++" << 1;
    QTest::newRow("Shift+F8 before the first, round to the last") << "-" << 3;
    QTest::newRow("Shift+F8 twice, the second") << "--" << 2;
    QTest::newRow("there and back") << "++-" << 2;
    QTest::newRow("round both ways") << "+++---" << 1;
}

// Three renamed leaves, one entry each: F8 and Shift+F8 in Edit3 put both fields' cursors at the
// entry and mark it apart from the others, while the focus stays in Edit3, whose hint and
// accessible description name it.
void WindowTest::f8InTheResultStepsThroughTheDifferences()
{
    QFETCH(QString, keys);
    QFETCH(int, current);
    const auto [first, second] = RenamedLeaves(5, {0, 2, 4});
    Compare(first.c_str(), second.c_str());
    QCOMPARE(Text("Edit3"), QString("1"));
    Field("Edit3")->setFocus();
    for (const QChar key : keys) {
        StepKey(Field("Edit3"), key == '+');
    }
    QCOMPARE(QApplication::focusWidget(), Field("Edit3"));
    // The entries 1, 2 and 3 are the leaves 0, 2 and 4, whose labels start at 4, 14 and 24 in both
    // texts.
    const std::size_t at = LeafLabelAt(5, (current - 1) * 2);
    for (const char* name : {"Edit1", "Edit2"}) {
        QCOMPARE(Field(name)->cursorPosition(), at);
        // The current entry's mark is moved to the front and is the only place; the other two
        // follow as context. The number of marks stays the same at each step, so the front mark
        // has to be looked at to know which entry is current.
        QCOMPARE(Field(name)->marks().size(), std::size_t{3});
        QCOMPARE(Field(name)->marks().front().begin, at);
        QCOMPARE(Field(name)->marks().front().role, TextMarkRole::Place);
        for (std::size_t k = 1; k < 3; ++k) {
            QCOMPARE(Field(name)->marks()[k].role, TextMarkRole::Context);
        }
    }
    const QString description = Field("Edit3")->accessibleDescription();
    // The root is node 1, so leaf k is node k + 2 and has the label 10 + k. For the second entry
    // that is leaf 2: node 4, with 12 in the first tree and 99 in the second.
    QVERIFY2(description.contains(QString("Rozdíl %1 z 3: jiná hodnota v uzlu č. %2: 1. strom "
                                          "tam má %3 a 2. strom 99")
                                      .arg(current)
                                      .arg(2 + (current - 1) * 2)
                                      .arg(10 + (current - 1) * 2)),
             qPrintable(description));
    QVERIFY2(description.startsWith("Stromy se liší víc než jednou změnou: "),
             qPrintable(description));
    QVERIFY2(description.contains("Stromy se liší na 3 místech: 3× jiná hodnota") ||
                 description.contains("Stromy se liší na 3 místech: jiná hodnota"),
             qPrintable(description));
    QCOMPARE(Field("Edit3")->toolTip(), AnswerHint(description, true, true));
}

// Entries far apart in long texts: each step scrolls both fields to its entry.
void WindowTest::fieldsScrollToTheCurrentDifference()
{
    constexpr int kLeaves = 200'000;
    const auto [first, second] = RenamedLeaves(kLeaves, {1, kLeaves - 2});
    Compare(first.c_str(), second.c_str());
    Field("Edit3")->setFocus();
    // After the click the current entry is leaf 1, whose label starts at 14. The steps go forward
    // to leaf 199,998 at 999,999, back, and forward again, so the fields must scroll in both
    // directions.
    for (const int leaf : {kLeaves - 2, 1, kLeaves - 2}) {
        StepKey(Field("Edit3"), leaf != 1);
        // The rectangles are read only after the pending events have run, when the fields have
        // been painted at their new scroll position.
        QApplication::processEvents();
        for (const char* name : {"Edit1", "Edit2"}) {
            const LineEditor* field = Field(name);
            QCOMPARE(field->cursorPosition(), LeafLabelAt(kLeaves, leaf));
            const QRect place = field->characterRect(field->cursorPosition());
            QVERIFY2(!place.isEmpty() && field->rect().contains(place), name);
        }
    }
}

// In Edit1 and Edit2, F8 goes from mark to mark in text order, and the list stays where it is.
void WindowTest::f8InATreeFieldStillGoesFromMarkToMark()
{
    const auto [first, second] = RenamedLeaves(5, {0, 2, 4});
    Compare(first.c_str(), second.c_str());
    const QString description = Field("Edit3")->accessibleDescription();
    Field("Edit1")->setFocus();
    StepKey(Field("Edit1"), true);
    QCOMPARE(Field("Edit1")->cursorPosition(), LeafLabelAt(5, 2));
    // The first press returns from leaf 2 to leaf 0, and the second goes past the first mark round
    // to the last, leaf 4. Edit2 keeps its cursor at leaf 0 throughout, unlike the steps in Edit3,
    // which move both fields.
    StepKey(Field("Edit1"), false);
    StepKey(Field("Edit1"), false);
    QCOMPARE(Field("Edit1")->cursorPosition(), LeafLabelAt(5, 4));
    QCOMPARE(Field("Edit2")->cursorPosition(), LeafLabelAt(5, 0));
    QCOMPARE(Field("Edit3")->accessibleDescription(), description);
}

// An edit of a tree field takes the list away with that field's marks: F8 in Edit3 then moves
// nothing, and the sentence stays.
void WindowTest::editOfAFieldDropsTheList()
{
    const auto [first, second] = RenamedLeaves(5, {0, 2, 4});
    Compare(first.c_str(), second.c_str());
    const QString description = Field("Edit3")->accessibleDescription();
    Field("Edit1")->setFocus();
    // End takes the cursor away from the marks, so the 7 is added far behind the first of them,
    // and still the field loses them all.
    QTest::keyClick(Field("Edit1"), Qt::Key_End);
    QTest::keyClick(Field("Edit1"), Qt::Key_7);
    Field("Edit3")->setFocus();
    StepKey(Field("Edit3"), true);
    // Edit2 was not edited and keeps its cursor at 4. Had the list survived, F8 in Edit3 would
    // have moved that cursor on to leaf 2, at 14.
    QCOMPARE(Field("Edit2")->cursorPosition(), LeafLabelAt(5, 0));
    QVERIFY(Field("Edit1")->marks().empty());
    QCOMPARE(Field("Edit3")->accessibleDescription(), description);
}

// The same trees: no list, no key line for it, and F8 in Edit3 does nothing.
void WindowTest::identicalTreesHaveNoList()
{
    Compare("1 2 2 0 3 0", "1 2 2 0 3 0");
    QCOMPARE(Field("Edit3")->accessibleDescription(), QString("Stromy jsou shodné."));
    QCOMPARE(Field("Edit3")->toolTip(), QString("Stromy jsou shodné."));
    Field("Edit3")->setFocus();
    // With no entries there is nothing to step to; the key must neither set a mark nor add the
    // text of a difference to the sentence.
    StepKey(Field("Edit3"), true);
    QVERIFY(Field("Edit1")->marks().empty());
    QCOMPARE(Field("Edit3")->accessibleDescription(), QString("Stromy jsou shodné."));
}

// The line 0: the balance first, then the list of the trees' differences.
void WindowTest::unbalancedFirstTreeListsItsDifferences()
{
    Compare("1 2 2 1 3 1 4 0 5 0", "1 2 2 1 3 1 4 0 6 0");
    QCOMPARE(Text("Edit3"), QString("0"));
    const QString description = Field("Edit3")->accessibleDescription();
    QVERIFY2(description.startsWith("1. strom není vyvážený: uzel č. 1 (znak 1) má podstromy "
                                    "výšek 3 a 1."),
             qPrintable(description));
    QVERIFY2(description.contains(" Stromy se liší na 1 místě: jiná hodnota: v 1. stromu 5, ve 2. "
                                  "stromu 6. Rozdíl 1 z 1: jiná hodnota v uzlu č. 5: 1. strom tam "
                                  "má 5 a 2. strom 6 (1. strom znak 17, 2. strom znak 17)."),
             qPrintable(description));
    // The marks follow the list's current difference, the last leaf's label at 16-17, and not the
    // unbalanced root at offset 0 that the sentence opens with.
    QCOMPARE(Marks("Edit1"), QString("16-17 place;"));
    QCOMPARE(Marks("Edit2"), QString("16-17 place;"));
    QCOMPARE(Field("Edit3")->toolTip(), AnswerHint(description, true, true));
}

void WindowTest::hintShowsTheCurrentDifference_data()
{
    QTest::addColumn<int>("renamed");
    QTest::addColumn<bool>("back");   // Shift+F8 from the first, else F8
    QTest::addColumn<int>("current"); // the entry then shown, from 1
    QTest::addColumn<bool>("picture");
    QTest::newRow("the second of three, pictured") << 3 << false << 2 << true;
    QTest::newRow("the last of three, pictured") << 3 << true << 3 << true;
    // The limit is tried from both sides: with 100 entries the last still has a picture, with 101
    // the last has none while its sentence goes on as before.
    QTest::newRow("the 100th, the last pictured") << 100 << true << 100 << true;
    QTest::newRow("the 101st, the sentence alone") << 101 << true << 101 << false;
}

// The hint, shown while the keys step, follows the current entry: its sentence, and its picture
// for the first 100 entries.
void WindowTest::hintShowsTheCurrentDifference()
{
    QFETCH(int, renamed);
    QFETCH(bool, back);
    QFETCH(int, current);
    QFETCH(bool, picture);
    std::vector<int> leaves;
    for (int k = 0; k < renamed; ++k) {
        // Every second leaf is renamed, with an unchanged one between each two, so neighbouring
        // changes cannot run together and the number of entries equals the number of renamed
        // leaves.
        leaves.push_back(2 * k);
    }
    const auto [first, second] = RenamedLeaves(2 * renamed, leaves);
    Compare(first.c_str(), second.c_str());
    ShowHint("focus");
    // One step back from the first entry goes round to the last, which reaches entry 100 or 101
    // with a single key.
    StepKey(Field("Edit3"), !back);
    // The hint is open already and is expected to follow the step; the check is repeated because
    // its text need not change within the key press itself. The spaces and the colon are part of
    // the search, so entry 10 of 100 could not pass for 100 of 100.
    QTRY_VERIFY(HintText().contains(QString("Rozdíl %1 z %2: ").arg(current).arg(renamed)));
    QCOMPARE(HintText(), Field("Edit3")->toolTip());
    QCOMPARE(PictureShown(), picture);
    if (picture) {
        const auto* view = Hint()->findChild<QWidget*>("HintPicture");
        QVERIFY(view->geometry().top() >
                Hint()->findChild<QLabel*>("HintText")->geometry().bottom());
    }
}

// The generated main() creates a single QApplication for the whole run. Each test gets its own
// form, but the clipboard, the pointer's position and installed translations belong to the
// application and carry over from test to test.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
