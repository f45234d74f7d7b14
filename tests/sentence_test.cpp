// The result field's hint: each kind of answer in words, with its numbers filled in and its
// positions counted in characters, in the program's own language and in English.

#include "explain/where.h"
#include "forms/translations.h"
#include "window/sentence.h"

#include <QCoreApplication>
#include <QtTest>

// QTest keeps the values of a data row by metatype, so a type of the project's own must be
// declared here before addColumn and QFETCH can carry it. QString, int and bool need no such line.
Q_DECLARE_METATYPE(AnswerPlaces)
Q_DECLARE_METATYPE(Differences)

namespace {

// Fills only the fields that its parameters name. The rest, such as secondNode and the two labels
// of an exchange, keep the defaults of AnswerPlaces. Offsets are bytes counted from 0, while the
// sentences count from 1, so a firstAt of 4 is expected as character 5. An empty optional means
// that the answer has no position in that tree.
AnswerPlaces Places(AnswerKind kind, int tree, std::size_t node, std::int64_t firstNumber,
                    std::int64_t secondNumber, std::optional<std::size_t> firstAt,
                    std::optional<std::size_t> secondAt)
{
    AnswerPlaces places;
    places.kind = kind;
    places.tree = tree;
    places.node = node;
    places.firstNumber = firstNumber;
    places.secondNumber = secondNumber;
    places.firstAt = firstAt;
    places.secondAt = secondAt;
    return places;
}

// A chain of `nodes` nodes labelled 1, 2, ..., the last one's label replaced by `last`.
QString Chain(int nodes, const QString& last)
{
    // The root is label 1 and each node but the last has one child: Chain(3, "9") gives "1 1 2 1 9
    // 0". With one node the loop adds nothing and the text is just `last` and its count 0.
    QString text;
    for (int k = 1; k < nodes; ++k) {
        text += QString::number(k) + " 1 ";
    }
    return text + last + " 0";
}

// Adds what each tree has at the node of an exchange. Places already holds the pair in firstNumber
// and secondNumber with the smaller label first, so the two pairs may run in opposite order:
// numbers 2 and 3 with labels 3 and 2 mean that tree 1 has the 3. The argument is taken by value,
// so the caller's places are left alone.
AnswerPlaces Exchange(AnswerPlaces places, std::int64_t firstLabel, std::int64_t secondLabel)
{
    places.firstLabel = firstLabel;
    places.secondLabel = secondLabel;
    return places;
}

// One tree's side of an entry: a node or a slot, its place among its parent's children, and the
// bytes of its text that it stands at.
ChangeSide Side(std::size_t node, std::size_t parent, std::int64_t label, std::size_t size,
                std::size_t slot, TextSpan span, std::size_t slotEnd = 0)
{
    // Nodes count from 1 and slots from 0, so a node in slot 1 is its parent's child 2. A parent
    // of 0 is used for the root, which has none.
    ChangeSide side;
    side.node = node;
    side.parent = parent;
    side.label = label;
    side.size = size;
    side.slot = slot;
    // Without a slotEnd the side covers one child, or none where the span is empty: slot 1 with
    // {8, 9} ends at 2, slot 1 with {7, 7} ends at 1. A slotEnd of 0 counts as not given, so a run
    // of several children must pass its own end.
    side.slotEnd = slotEnd == 0 ? slot + (span.begin == span.end ? 0 : 1) : slotEnd;
    side.span = span;
    return side;
}

// The list of `changes`, of `total` entries (their count where it is 0).
Differences Listed(std::vector<Change> changes, std::size_t total = 0)
{
    Differences differences;
    // The size has to be read before the next line moves the vector away. A total larger than the
    // list stands for differences that were counted but not listed.
    differences.total = total == 0 ? changes.size() : total;
    differences.changes = std::move(changes);
    return differences;
}

// `count` leaves labelled `label` under a root: "1 N label 0 label 0 ...".
QString Records(int count, int label)
{
    // Records(3, 7) gives "1 3 7 0 7 0 7 0". Renames computes its byte offsets from exactly this
    // spacing, so the two functions must change together.
    QString text = QStringLiteral("1 %1").arg(count);
    for (int k = 0; k < count; ++k) {
        text += QStringLiteral(" %1 0").arg(label);
    }
    return text;
}

// The renames of every leaf of Records(count, from) to `to`, as the list names them.
std::vector<Change> Renames(int count, int from, int to, std::size_t labelBytes)
{
    std::vector<Change> changes;
    // The length of the root's label and count with their spaces: 4 for "1 3 ", 6 for "1 173 ".
    // The text is ASCII, so its QString length is also its length in bytes.
    const auto head = static_cast<std::size_t>(QStringLiteral("1 %1 ").arg(count).size());
    for (int k = 0; k < count; ++k) {
        // A leaf takes its label and the three bytes " 0 ". For 173 records with labels of four
        // digits, the last one (k = 172) stands at 6 + 172 * 7 = 1210, which the sentence calls
        // character 1,211.
        const std::size_t at = head + static_cast<std::size_t>(k) * (labelBytes + 3);
        // The root is node 1, so leaf k, counted from 0, is node k + 2.
        const auto node = static_cast<std::size_t>(k) + 2;
        // Both sides get the same offsets, which holds only while `from` and `to` are both
        // labelBytes long. The span covers the label alone, without the count after it, because a
        // rename leaves the count as it is.
        changes.push_back(
            {ChangeKind::ChangedLabel,
             Side(node, 1, from, 1, static_cast<std::size_t>(k), {at, at + labelBytes}),
             Side(node, 1, to, 1, static_cast<std::size_t>(k), {at, at + labelBytes})});
    }
    return changes;
}

} // namespace

// QTest finds the tests through the private slots: a slot whose name ends in _data fills the
// table, and the slot of the same name without the ending runs once for each of its rows. A new
// test must therefore be declared among the slots, or it will not run.
class SentenceTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void eachAnswerInWords_data();
    void eachAnswerInWords();
    void answersOfTextsInWords_data();
    void answersOfTextsInWords();
    void eachDifferenceInWords_data();
    void eachDifferenceInWords();
    void errorsInWords_data();
    void errorsInWords();
    void positionsCountCharacters_data();
    void positionsCountCharacters();
    void positionsAgreeWithQtAtEveryCharacter();
    void positionsAgreeWithQtOverLongTexts();
};

void SentenceTest::cleanup()
{
    // QTest calls this after every row, also after one that failed. It puts back the "C" locale,
    // so that the English installed by one row cannot reach the next test.
    InstallTranslations("stromy", "C");
}

// The places are built by hand, so a row can hold numbers that would need a huge tree to arise.
// They carry no path, and so none of these sentences ends with the path from the root that
// answersOfTextsInWords expects.
void SentenceTest::eachAnswerInWords_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<AnswerPlaces>("places");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("sentence");
    using K = AnswerKind;
    QTest::newRow("exchange") << "C" << Exchange(Places(K::LabelExchange, 1, 2, 2, 3, 4, 4), 2, 3)
                              << "1 2 2 0 3 0"
                              << "1 2 3 0 2 0"
                              << "Záměna hodnot 2 a 3: poprvé v uzlu č. 2, 1. strom tam má 2 a 2. "
                                 "strom 3 (1. strom znak 5, 2. strom znak 5).";
    // Three spaces stand before -7, so the two offsets differ: 0 in tree 1 and 3 in tree 2, told
    // as characters 1 and 4. The smaller label, -7, is named first although tree 1 holds -5.
    QTest::newRow("exchange with negative labels, at different places")
        << "C" << Exchange(Places(K::LabelExchange, 1, 1, -7, -5, 0, 3), -5, -7) << "-5 0"
        << "   -7 0"
        << "Záměna hodnot -7 a -5: poprvé v uzlu č. 1, 1. strom tam má -5 a 2. strom -7 (1. strom "
           "znak 1, 2. strom znak 4).";
    // An extra leaf has a position only in the tree that has it. In "1 3 2 0 3 0 4 0" the label of
    // node 4 is at byte 12, hence character 13, and the offset for tree 1 stays empty.
    QTest::newRow("extra leaf in tree 2")
        << "C" << Places(K::ExtraLeaf, 2, 4, 4, 0, {}, 12) << "1 2 2 0 3 0"
        << "1 3 2 0 3 0 4 0"
        << "2. strom má navíc list 4: uzel č. 4, znak 13.";
    QTest::newRow("extra leaf in tree 1")
        << "C" << Places(K::ExtraLeaf, 1, 3, -5, 0, 8, {}) << "1 2 2 0 -5 0"
        << "1 1 2 0"
        << "1. strom má navíc list -5: uzel č. 3, znak 9.";
    // For this kind the two numbers are heights, not labels. Node 1 has the subtree 2, 3, 4 of
    // height 3 and the leaf 5 of height 1.
    QTest::newRow("not balanced") << "C" << Places(K::NotBalanced, 1, 1, 3, 1, 0, {})
                                  << "1 2 2 1 3 1 4 0 5 0"
                                  << "5 0"
                                  << "1. strom není vyvážený: uzel č. 1 (znak 1) má podstromy "
                                     "výšek 3 a 1.";
    // The node is 0 because an odd count belongs to no node. The position is that of the last
    // number, the 7 at byte 4.
    QTest::newRow("odd count in tree 2") << "C" << Places(K::OddCount, 2, 0, 0, 0, {}, 4) << "5 0"
                                         << "5 0 7"
                                         << "2. strom: lichý počet čísel (poslední číslo na "
                                            "znaku 5).";
    QTest::newRow("text ends inside the tree")
        << "C" << Places(K::EndsInsideTree, 1, 1, 0, 0, 0, {}) << "5 1"
        << "5 0"
        << "1. strom: text končí uprostřed stromu, uzel č. 1 (znak 1) čeká na další potomky.";
    // An empty text has no character to point at, so both offsets are empty and the sentence must
    // do without a position in brackets.
    QTest::newRow("empty second text") << "C" << Places(K::EmptyText, 2, 0, 0, 0, {}, {}) << "5 0"
                                       << ""
                                       << "2. strom: prázdný text.";
    // The tree number given here has no meaning, and the sentence must name neither tree.
    QTest::newRow("same trees") << "C" << Places(K::TreesSame, 1, 0, 0, 0, {}, {}) << "5 0"
                                << "5 0"
                                << "Stromy jsou shodné.";
    // The larger label is in tree 1 here. The sentence still opens with "Labels 2 and 3", then
    // tells that tree 1 has 3 and tree 2 has 2, so the order of naming and the order of the trees
    // are kept apart.
    QTest::newRow("exchange in English")
        << "en_GB" << Exchange(Places(K::LabelExchange, 1, 2, 2, 3, 4, 4), 3, 2) << "1 3 3 0 2 0"
        << "1 2 2 0 3 0"
        << "Labels 2 and 3 exchanged: first at node 2, where tree 1 has 3 and tree 2 2 (tree 1 "
           "character 5, tree 2 character 5).";
    QTest::newRow("same trees in English")
        << "en_US" << Places(K::TreesSame, 1, 0, 0, 0, {}, {}) << "5 0"
        << "5 0"
        << "The trees are the same.";
    // Czech groups digits with no-break spaces, English with commas; labels are not grouped.
    const QString far = QString("1 ").repeated(4'875'895) + "1 0";
    // The text is only filler of the right length, not a tree. Its last label stands after
    // 4,875,895 pairs of two bytes, at byte 9,751,790, which is character 9,751,791. Positions are
    // counted in the text itself, so it has to reach that far.
    const AnswerPlaces farExchange =
        Exchange(Places(K::LabelExchange, 1, 975'180, 1975180, 1975181, 9'751'790, 9'751'790),
                 1975180, 1975181);
    QTest::newRow("numbers grouped in Czech")
        << "C" << farExchange << far << far
        << QString::fromUtf8("Záměna hodnot 1975180 a 1975181: poprvé v uzlu č. 975\u00a0180, 1. "
                             "strom tam má 1975180 a 2. strom 1975181 (1. strom znak "
                             "9\u00a0751\u00a0791, 2. strom znak 9\u00a0751\u00a0791).");
    QTest::newRow("numbers grouped in English")
        << "en_GB" << farExchange << far << far
        << "Labels 1975180 and 1975181 exchanged: first at node 975,180, where tree 1 has "
           "1975180 and tree 2 1975181 (tree 1 character 9,751,791, tree 2 character "
           "9,751,791).";
    // A locale that is neither Czech nor English must leave the program in its own language.
    QTest::newRow("same trees in German stay Czech")
        << "de_DE" << Places(K::TreesSame, 1, 0, 0, 0, {}, {}) << "5 0"
        << "5 0"
        << "Stromy jsou shodné.";
}

void SentenceTest::eachAnswerInWords()
{
    QFETCH(QString, locale);
    QFETCH(AnswerPlaces, places);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, sentence);
    // The locale has to be installed before the sentence is made, because the words and the
    // grouping of digits are chosen while AnswerSentence runs.
    InstallTranslations("stromy", locale.toStdString());
    // The sentence comes as UTF-8 and is compared as a QString, so a failure prints readable
    // Czech.
    QCOMPARE(
        QString::fromStdString(AnswerSentence(places, first.toStdString(), second.toStdString())),
        sentence);
}

// Answers as the library gives them for two texts, so that every field a sentence reads is
// filled as it is in the window.
void SentenceTest::answersOfTextsInWords_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("sentence");
    // The path is written with tree 1's label at the node, 37810, while the pair is named with the
    // smaller label, 37804, first.
    QTest::newRow("exchange where tree 1 holds the larger label")
        << "C"
        << "1 2 37810 0 37804 0"
        << "1 2 37804 0 37810 0"
        << "Záměna hodnot 37804 a 37810: poprvé v uzlu č. 2, 1. strom tam má 37810 a 2. strom "
           "37804 (1. strom znak 5, 2. strom znak 5)."
           " Cesta od kořene: 1 › 37810.";
    // $1A and x1b are hexadecimal for 26 and 27. The tree is complete after the second node, so
    // the "5 0" that follows in the first text does not count as a difference.
    QTest::newRow("same trees written differently") << "C"
                                                    << "$1A 1   x1b 0 5 0"
                                                    << "26 1 27 0"
                                                    << "Stromy jsou shodné.";
    // Node 1 has the children 2 and 2 in one tree and a single 2 in the other. A comparison by
    // labels alone sees no difference there, so the sentence has to name both the extra child,
    // node 3 at byte 8, and the node where the rule was satisfied.
    QTest::newRow("trees that differ though the rule named no change")
        << "C"
        << "1 2 2 0 2 0"
        << "1 1 2 0"
        << "Stromy nejsou shodné, pravidlo ale žádnou změnu nepojmenovalo: 1. strom má navíc 2. "
           "potomka uzlu č. 1 (uzel č. 3, znak 9); pravidlo porovnalo potomky uzlu č. 1 jen podle "
           "hodnot (1. strom znak 1, 2. strom znak 1)."
           " Cesta od kořene: 1 › 2.";
    // Nodes 2 and 3 differ in the same way, 2 against 3. The labels are told once, for the first
    // of them, and the second is named only as the place where the rule stopped.
    QTest::newRow("the same mismatch twice, named once")
        << "C"
        << "1 2 2 0 2 0"
        << "1 2 3 0 3 0"
        << "Stromy se liší víc než jednou změnou: v uzlu č. 2 má 1. strom 2 a 2. strom 3 (1. "
           "strom znak 5, 2. strom znak 5); pravidlo se zastavilo v uzlu č. 3 (1. strom znak 9, "
           "2. strom znak 9)."
           " Cesta od kořene: 1 › 2.";
    QTest::newRow("two renames far apart, both with their numbers")
        << "C"
        << "1 5 2 0 3 0 4 0 5 0 6 0"
        << "1 5 8 0 3 0 4 0 5 0 9 0"
        << "Stromy se liší víc než jednou změnou: v uzlu č. 2 má 1. strom 2 a 2. strom 8 (1. "
           "strom znak 5, 2. strom znak 5); pravidlo se zastavilo v uzlu č. 6 (1. strom znak 21, "
           "2. strom znak 21)."
           " Cesta od kořene: 1 › 2.";
    // Node 4 goes together with its own child 9. The sentence names it as child 3 of node 1 and
    // does not list what is under it.
    QTest::newRow("a whole record removed")
        << "C"
        << "1 6 2 0 3 0 4 1 9 0 5 0 6 0 7 0"
        << "1 5 2 0 3 0 5 0 6 0 7 0"
        << "Stromy se liší víc než jednou změnou: 1. strom má navíc 3. potomka uzlu č. 1 (uzel č. "
           "4, znak 13); pravidlo se zastavilo v uzlu č. 1 (1. strom znak 1, 2. strom znak 1)."
           " Cesta od kořene: 1 › 4.";
    // In these sentences the path runs through tree 1. It has no child 3 or 4 under node 1, so the
    // path ends at the parent; where tree 1 is the one with the extra child, as in the row above,
    // it goes on to that child.
    QTest::newRow("two children more")
        << "C"
        << "1 2 2 0 3 0"
        << "1 4 2 0 3 0 4 0 5 0"
        << "Stromy se liší víc než jednou změnou: 2. strom má navíc 3. až 4. potomka uzlu č. 1 "
           "(od uzlu č. 4, znak 13); pravidlo se zastavilo v uzlu č. 1 (1. strom znak 1, 2. strom "
           "znak 1)."
           " Cesta od kořene: 1.";
    // The children 2, 3 at the start and 6, 7 at the end agree. What is left between them is one
    // child in tree 1, the 4, and two in tree 2, the 8 and 9, so one side is worded as a single
    // child and the other as a range.
    QTest::newRow("children replaced")
        << "C"
        << "1 5 2 0 3 0 4 0 6 0 7 0"
        << "1 6 2 0 3 0 8 0 9 0 6 0 7 0"
        << "Stromy se liší víc než jednou změnou: uzel č. 1 má jiné potomky, v 1. stromu 3. (od "
           "uzlu č. 4, znak 13), ve 2. stromu 3. až 4. (od uzlu č. 4, znak 13); pravidlo se "
           "zastavilo v uzlu č. 1 (1. strom znak 1, 2. strom znak 1)."
           " Cesta od kořene: 1 › 4.";
    // The extra 9 in tree 2 moves every later node by one: the 6 is node 3 of tree 1, and the 7
    // opposite it is node 4 of tree 2. Both node numbers must then be given, each with its tree.
    QTest::newRow("stopped at nodes of different numbers, the recorded leaf the parting")
        << "C"
        << "1 2 5 0 6 0"
        << "1 2 5 1 9 0 7 0"
        << "Stromy se liší víc než jednou změnou: 2. strom má navíc 1. potomka uzlu č. 2 (uzel č. "
           "3, znak 9); pravidlo se zastavilo v uzlu č. 3 1. stromu a č. 4 2. stromu (1. strom "
           "znak 9, 2. strom znak 13)."
           " Cesta od kořene: 1 › 5.";
    // Three places are told in turn: the parting (the second 5 under node 2), the exchange of 3
    // and 8, and the stop at 4 against 9. After the parting each node of tree 1 is numbered one
    // higher than its partner, so 5 stands against 4 and 6 against 5.
    QTest::newRow("an exchange recorded after the parting")
        << "C"
        << "1 3 2 2 5 0 5 0 3 0 4 0"
        << "1 3 2 1 5 0 8 0 9 0"
        << "Stromy se liší víc než jednou změnou: 1. strom má navíc 2. potomka uzlu č. 2 (uzel č. "
           "4, znak 13); předtím zaznamenaná záměna v uzlu č. 5 1. stromu a č. 4 2. stromu, 1. "
           "strom tam má 3 a 2. strom 8 (1. strom znak 17, 2. strom znak 13); pravidlo se "
           "zastavilo v uzlu č. 6 1. stromu a č. 5 2. stromu (1. strom znak 21, 2. strom znak "
           "17)."
           " Cesta od kořene: 1 › 2 › 5.";
    // The leaf 7 is both the recorded change and the place where the trees part, so the sentence
    // has no separate part about an earlier recorded change, unlike the row above.
    QTest::newRow("a leaf recorded at the parting, named once")
        << "C"
        << "1 2 2 0 3 1 4 0"
        << "1 2 2 1 7 0 3 1 5 0"
        << "Stromy se liší víc než jednou změnou: 2. strom má navíc 1. potomka uzlu č. 2 (uzel č. "
           "3, znak 9); pravidlo se zastavilo v uzlu č. 4 1. stromu a č. 5 2. stromu (1. strom "
           "znak 13, 2. strom znak 17)."
           " Cesta od kořene: 1 › 2.";
    QTest::newRow("trees that differ though the rule named no change, in English")
        << "en_GB"
        << "1 2 2 0 2 0"
        << "1 1 2 0"
        << "The trees are not the same, yet the rule named no change: tree 1 has an extra child "
           "of node 1, its child 2 (node 3, character 9); the rule compared the children of node "
           "1 by their labels alone (tree 1 character 1, tree 2 character 1)."
           " Path from the root: 1 › 2.";
    QTest::newRow("a whole record removed, in English")
        << "en_GB"
        << "1 6 2 0 3 0 4 1 9 0 5 0 6 0 7 0"
        << "1 5 2 0 3 0 5 0 6 0 7 0"
        << "The trees differ by more than one change: tree 1 has an extra child of node 1, its "
           "child 3 (node 4, character 13); the rule stopped at node 1 (tree 1 character 1, tree 2 "
           "character 1)."
           " Path from the root: 1 › 4.";
    QTest::newRow("an exchange recorded after the parting, in English")
        << "en_US"
        << "1 3 2 2 5 0 5 0 3 0 4 0"
        << "1 3 2 1 5 0 8 0 9 0"
        << "The trees differ by more than one change: tree 1 has an extra child of node 2, its "
           "child 2 (node 4, character 13); the exchange recorded before at node 5 of tree 1 and "
           "node 4 of tree 2, where tree 1 has 3 and tree 2 8 (tree 1 character 17, tree 2 "
           "character 13); the rule stopped at node 6 of tree 1 and node 5 of tree 2 (tree 1 "
           "character 21, tree 2 character 17)."
           " Path from the root: 1 › 2 › 5.";
    QTest::newRow("children replaced, in English")
        << "en_US"
        << "1 5 2 0 3 0 4 0 6 0 7 0"
        << "1 6 2 0 3 0 8 0 9 0 6 0 7 0"
        << "The trees differ by more than one change: node 1 has other children, in tree 1 child "
           "3 (from node 4, character 13), in tree 2 children 3 to 4 (from node 4, character 13); "
           "the rule stopped at node 1 (tree 1 character 1, tree 2 character 1)."
           " Path from the root: 1 › 4.";
    // The path from the root, bounded as the picture is.
    QTest::newRow("a long path folded as the picture folds it")
        << "C" << Chain(10'002, "10002") << Chain(10'002, "-1")
        << QString::fromUtf8(
               "Záměna hodnot -1 a 10002: poprvé v uzlu č. 10\u00a0002, 1. strom tam má 10002 a "
               "2. strom -1 (1. strom znak 68\u00a0903, 2. strom znak 68\u00a0903). Cesta od "
               "kořene: 1 › 2 › ⋯ 9\u00a0996 uzlů ⋯ › 9999 › 10000 › 10001 › 10002.");
    // The first two and the last four nodes are shown, which leaves 9 - 6 = 3 folded. In Czech 3
    // takes the form "uzly", while the 9,996 of the row above take "uzlů".
    QTest::newRow("a fold of a few nodes")
        << "C" << Chain(9, "9") << Chain(9, "0")
        << "Záměna hodnot 0 a 9: poprvé v uzlu č. 9, 1. strom tam má 9 a 2. strom 0 (1. "
           "strom znak 33, 2. strom znak 33). Cesta od kořene: 1 › 2 › ⋯ 3 uzly ⋯ › 6 › 7 › "
           "8 › 9.";
    QTest::newRow("a long path in English")
        << "en_GB" << Chain(10'002, "10002") << Chain(10'002, "-1")
        << "Labels -1 and 10002 exchanged: first at node 10,002, where tree 1 has 10002 and "
           "tree 2 -1 (tree 1 character 68,903, tree 2 character 68,903). Path from the "
           "root: 1 › 2 › ⋯ 9,996 nodes ⋯ › 9999 › 10000 › 10001 › 10002.";
    // An extra leaf in tree 2 gets its path from tree 2, since tree 1 has no such node.
    QTest::newRow("the leaf's path in the tree that has it")
        << "C"
        << "1 1 2 0"
        << "1 1 2 1 7 0"
        << "2. strom má navíc list 7: uzel č. 3, znak 9. Cesta od kořene: 1 › 2 › 7.";
    // Node 2 announces two children and the text ends after the first. The sentence names node 2,
    // the one still short of a child, and not the root above it.
    QTest::newRow("the waiting node's path in its text")
        << "C"
        << "5 0"
        << "1 1 2 2 3 0"
        << "2. strom: text končí uprostřed stromu, uzel č. 2 (znak 5) čeká na další "
           "potomky. Cesta od kořene: 1 › 2.";
    // The path shows the label as it is written, with its leading zeros, and not as the value 1.
    // The cut touches the path only: positions still count all fourteen digits, which puts the
    // next label at character 18.
    QTest::newRow("a long label cut as the picture cuts it")
        << "C"
        << "00000000000001 1 5 0"
        << "00000000000001 1 6 0"
        << "Záměna hodnot 5 a 6: poprvé v uzlu č. 2, 1. strom tam má 5 a 2. strom 6 (1. "
           "strom znak 18, 2. strom znak 18). Cesta od kořene: 00000000000… › 5.";
}

void SentenceTest::answersOfTextsInWords()
{
    QFETCH(QString, locale);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, sentence);
    InstallTranslations("stromy", locale.toStdString());
    // The comparison and the sentence must get the same two texts, because the places hold byte
    // offsets into them.
    const std::string one = first.toStdString();
    const std::string two = second.toStdString();
    QCOMPARE(
        QString::fromStdString(AnswerSentence(RunComparisonWithPlaces(one, two).places, one, two)),
        sentence);
}

void SentenceTest::errorsInWords_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("resultKept");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("bad token in the first text")
        << "C" << 1 << "5 0 abc" << 4 << true
        << "Porovnání skončilo chybou: 1. strom, znak 5. Výsledek je z předchozího porovnání.";
    // Each ž takes two bytes, so the bad token starts at byte 7, with five characters before it:
    // two ž, a space, the 0 and a space. That makes it character 6.
    QTest::newRow("bad token after multi-byte characters, counted in characters")
        << "C" << 2 << "žž 0 ť" << 7 << true
        << "Porovnání skončilo chybou: 2. strom, znak 6. Výsledek je z předchozího porovnání.";
    // With no earlier result in the field, the sentence about the previous comparison has to be
    // left out.
    QTest::newRow("no result before")
        << "C" << 2 << "5 -1" << 2 << false << "Porovnání skončilo chybou: 2. strom, znak 3.";
    // Text 0 means that the error belongs to neither tree. The source and the offset are then only
    // placeholders, and no position may appear.
    QTest::newRow("an error that names no place")
        << "C" << 0 << "" << 0 << true
        << "Porovnání skončilo chybou. Výsledek je z předchozího porovnání.";
    QTest::newRow("bad token in the first text, in English")
        << "en_GB" << 1 << "5 0 abc" << 4 << true
        << "The comparison ended in an error: tree 1, character 5. The result is from the "
           "comparison before.";
}

void SentenceTest::errorsInWords()
{
    QFETCH(QString, locale);
    QFETCH(int, text);
    QFETCH(QString, source);
    QFETCH(int, offset);
    QFETCH(bool, resultKept);
    QFETCH(QString, sentence);
    InstallTranslations("stromy", locale.toStdString());
    QCOMPARE(QString::fromStdString(ErrorSentence(text, source.toStdString(),
                                                  static_cast<std::size_t>(offset), resultKept)),
             sentence);
}

// Offsets are bytes of the UTF-8 text counted from 0, positions are characters counted from 1.
void SentenceTest::positionsCountCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("position");
    QTest::newRow("the very start") << "5 0" << 0 << 1;
    QTest::newRow("after ASCII") << "1 2 3" << 4 << 5;
    QTest::newRow("after two-byte characters") << "žž 5" << 5 << 4;
    QTest::newRow("after a three-byte character") << "€ 5" << 4 << 3;
    // The character takes four bytes in UTF-8 and two units in a QString but must count as one.
    // After it and the space comes character 3; a count of QString units would give 4.
    QTest::newRow("after a four-byte character") << "\U0001F333 5" << 5 << 3;
    // An offset equal to the length is allowed and gives the position just after the last
    // character: "ž0" has three bytes and two characters, hence 3.
    QTest::newRow("the very end") << "ž0" << 3 << 3;
    QTest::newRow("past the end counts to the end") << "ž0" << 9 << 3;
    // The first eight bytes hold four characters, so the count has to carry on correctly past
    // them: ten bytes of ž and a space make six characters, and the 5 is the seventh.
    QTest::newRow("past eight bytes of two-byte characters") << "žžžžž 5" << 11 << 7;
}

void SentenceTest::positionsCountCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, position);
    QCOMPARE(CharacterPosition(text.toStdString(), static_cast<std::size_t>(offset)),
             static_cast<std::size_t>(position));
}

namespace {

// Every character of `text` counted, against Qt's own decoding.
void CheckEveryCharacter(const QString& text)
{
    const std::string bytes = text.toStdString();
    std::size_t offset = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair starts no character. Its bytes were already added
        // with the first half, so stopping here would test an offset that lies past the character.
        if (text[i].isLowSurrogate()) {
            continue;
        }
        // toUcs4 turns a surrogate pair into one element, so the size is the number of characters
        // before i, and 1 is added because positions start at 1.
        const std::size_t expected =
            static_cast<std::size_t>(QStringView(text).left(i).toUcs4().size() + 1);
        // A failed QCOMPARE returns from this helper only, not from the test that called it, so a
        // caller should do nothing after the call that relies on success.
        QCOMPARE(CharacterPosition(bytes, offset), expected);
        // `i` steps through UTF-16 units and `offset` through UTF-8 bytes. A pair is taken whole,
        // since half of one has no UTF-8 form of its own.
        offset += static_cast<std::size_t>(
            QStringView(text).mid(i, text[i].isHighSurrogate() ? 2 : 1).toUtf8().size());
    }
    // Shows that the walk added up the bytes of the whole text, so no character was passed over
    // without being checked.
    QCOMPARE(offset, bytes.size());
    QCOMPARE(CharacterPosition(bytes, bytes.size()),
             static_cast<std::size_t>(text.toUcs4().size() + 1));
}

QString MixedCharacters()
{
    // The spacing matters: € takes bytes 7 to 9 and the four-byte character bytes 13 to 16, so
    // both cross a multiple of eight. The sevens at the end add a stretch of plain ASCII that is
    // longer than eight bytes. Adding or removing a character before them moves these places.
    return QString::fromUtf8("1 ž 2 € 3 \U0001F333 4 žž 5 ž ") + QString("7 ").repeated(5);
}

} // namespace

// Every character of a text that mixes characters of one to four bytes, so that they straddle
// the eight-byte words the count reads, counted by Qt's own decoding as well.
void SentenceTest::positionsAgreeWithQtAtEveryCharacter()
{
    CheckEveryCharacter(MixedCharacters().repeated(3));
}

// The same over more than 4 kB of text.
void SentenceTest::positionsAgreeWithQtOverLongTexts()
{
    CheckEveryCharacter(MixedCharacters().repeated(90));
}

void SentenceTest::eachDifferenceInWords_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Differences>("differences");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("sentence");
    using K = ChangeKind;
    // The label 3 of node 3 stands at bytes 8 to 9 in both texts, so it is told as character 9 in
    // each tree.
    const Change renamed{K::ChangedLabel, Side(3, 1, 3, 1, 1, {8, 9}), Side(3, 1, 4, 1, 1, {8, 9})};
    QTest::newRow("changed label") << "C" << Listed({renamed}) << 0 << "1 2 2 0 3 0"
                                   << "1 2 2 0 4 0"
                                   << "Stromy se liší na 1 místě: jiná hodnota: v 1. stromu 3, ve "
                                      "2. stromu 4. Rozdíl 1 z 1: jiná hodnota v uzlu č. 3: 1. "
                                      "strom tam má 3 a 2. strom 4 (1. strom znak 9, 2. strom "
                                      "znak 9).";
    QTest::newRow("changed label in English")
        << "en_GB" << Listed({renamed}) << 0 << "1 2 2 0 3 0"
        << "1 2 2 0 4 0"
        << "The trees differ in 1 place: another label: 3 in tree 1, 4 in tree 2. Difference 1 of "
           "1: another label at node 3: tree 1 has 3 there and tree 2 has 4 (tree 1 character 9, "
           "tree 2 character 9).";
    // The same entry has another node number in each tree, 2 and 3, so the sentence must give both
    // and not just one for the pair.
    const Change shifted{K::ChangedLabel, Side(2, 1, 2, 1, 0, {4, 5}), Side(3, 1, 2, 1, 1, {8, 9})};
    QTest::newRow("changed label at other numbers in each tree")
        << "C" << Listed({shifted}) << 0 << "1 1 2 0"
        << "1 2 7 0 5 0"
        << "Stromy se liší na 1 místě: jiná hodnota: v 1. stromu 2, ve 2. stromu 2. Rozdíl 1 z 1: "
           "jiná hodnota v uzlu č. 2 1. stromu a č. 3 2. stromu: 1. strom tam má 2 a 2. strom 2 "
           "(1. strom znak 5, 2. strom znak 9).";
    // Tree 2 lacks the subtree 3 (4): it would stand after the root's only child, whose last
    // count the field marks.
    const Change removed{K::Removed, Side(3, 1, 3, 2, 1, {8, 15}), Side(1, 1, 1, 0, 1, {7, 7})};
    // Where the slot follows a child, the position told is that child's last character: the empty
    // span is at 7, the count 0 before it at byte 6, hence character 7. Where the slot comes
    // first, as in the rows for the added leaf, the position is that of the span itself, byte 4
    // and so character 5.
    QTest::newRow("removed subtree after the last child")
        << "C" << Listed({removed}) << 0 << "1 2 2 0 3 1 4 0"
        << "1 1 2 0"
        << "Stromy se liší na 1 místě: podstrom 3 jen v 1. stromu (2 uzly). Rozdíl 1 z 1: 1. strom "
           "má navíc podstrom 3 (2 uzly): uzel č. 3 (znak 9), potomek uzlu č. 1; ve 2. stromu by "
           "stál za 1. potomkem uzlu č. 1 (znak 7).";
    QTest::newRow("removed subtree in English")
        << "en_US" << Listed({removed}) << 0 << "1 2 2 0 3 1 4 0"
        << "1 1 2 0"
        << "The trees differ in 1 place: subtree 3 in tree 1 only (2 nodes). Difference 1 of 1: "
           "tree 1 has an extra subtree 3 (2 nodes): node 3 (character 9), a child of node 1; in "
           "tree 2 it would stand after child 1 of node 1 (character 7).";
    // Tree 1 lacks the leaf 2 that comes first in tree 2: the slot before its first child.
    const Change added{K::Added, Side(1, 1, 1, 0, 0, {4, 4}), Side(2, 1, 2, 1, 0, {4, 7})};
    QTest::newRow("added leaf before the first child")
        << "C" << Listed({added}) << 0 << "1 1 3 0"
        << "1 2 2 0 3 0"
        << "Stromy se liší na 1 místě: podstrom 2 jen ve 2. stromu (1 uzel). Rozdíl 1 z 1: 2. "
           "strom "
           "má navíc podstrom 2 (1 uzel): uzel č. 2 (znak 5), potomek uzlu č. 1; v 1. stromu by "
           "stál jako 1. potomek uzlu č. 1 (znak 5).";
    QTest::newRow("added leaf in English")
        << "en_GB" << Listed({added}) << 0 << "1 1 3 0"
        << "1 2 2 0 3 0"
        << "The trees differ in 1 place: subtree 2 in tree 2 only (1 node). Difference 1 of 1: "
           "tree 2 has an extra subtree 2 (1 node): node 2 (character 5), a child of node 1; in "
           "tree 1 it would stand as the first child of node 1 (character 5).";
    // Czech has three forms for a number of nodes: "1 uzel", "2 uzly" and "5 uzlů". The two
    // entries above cover the first two, and this subtree of five nodes, bytes 4 to 23, the third.
    const Change big{K::Removed, Side(2, 1, 2, 5, 0, {4, 23}), Side(1, 1, 1, 0, 0, {4, 4})};
    QTest::newRow("removed subtree of five nodes")
        << "C" << Listed({big}) << 0 << "1 2 2 4 3 0 4 0 5 0 6 0 7 0"
        << "1 1 7 0"
        << "Stromy se liší na 1 místě: podstrom 2 jen v 1. stromu (5 uzlů). Rozdíl 1 z 1: 1. strom "
           "má navíc podstrom 2 (5 uzlů): uzel č. 2 (znak 5), potomek uzlu č. 1; ve 2. stromu by "
           "stál jako 1. potomek uzlu č. 1 (znak 5).";
    // A move is one entry with a real node on both sides, so it counts as one place and neither
    // side is worded as a slot where the subtree would stand.
    const Change moved{K::Moved, Side(2, 1, 2, 1, 0, {4, 7}), Side(4, 1, 2, 1, 2, {12, 15})};
    QTest::newRow("moved leaf") << "C" << Listed({moved}) << 0 << "1 3 2 0 3 0 4 0"
                                << "1 3 3 0 4 0 2 0"
                                << "Stromy se liší na 1 místě: přesunutý podstrom 2 (1 uzel). "
                                   "Rozdíl 1 z 1: přesunutý podstrom 2 (1 uzel): v 1. stromu uzel "
                                   "č. 2 (znak 5), potomek uzlu č. 1, ve 2. stromu uzel č. 4 "
                                   "(znak 13), potomek uzlu č. 1.";
    QTest::newRow("moved leaf in English")
        << "en_GB" << Listed({moved}) << 0 << "1 3 2 0 3 0 4 0"
        << "1 3 3 0 4 0 2 0"
        << "The trees differ in 1 place: subtree 2 moved (1 node). Difference 1 of 1: subtree 2 "
           "moved (1 node): in tree 1 node 2 (character 5), a child of node 1, in tree 2 node 4 "
           "(character 13), a child of node 1.";
    const Change swappedOut{K::Moved, Side(2, 1, 2, 1, 0, {4, 7}), Side(3, 1, 2, 1, 1, {8, 11})};
    const Change swappedIn{K::Moved, Side(3, 1, 3, 1, 1, {8, 11}), Side(2, 1, 3, 1, 0, {4, 7})};
    // `current` counts from 0, so 1 selects the second entry and is told as "2 z 2".
    QTest::newRow("swap, the second move current")
        << "C" << Listed({swappedOut, swappedIn}) << 1 << "1 2 2 0 3 0"
        << "1 2 3 0 2 0"
        << "Stromy se liší na 2 místech: přesunutý podstrom 2 (1 uzel); přesunutý podstrom 3 (1 "
           "uzel). Rozdíl 2 z 2: přesunutý podstrom 3 (1 uzel): v 1. stromu uzel č. 3 (znak 9), "
           "potomek uzlu č. 1, ve 2. stromu uzel č. 2 (znak 5), potomek uzlu č. 1.";
    // Here a side describes a run of children: node is their parent, size the number of nodes in
    // the run, and slot to slotEnd its range. Slots 0 to 2 read as children 1 to 2, slots 0 to 1
    // as child 1 alone. The end must be given, because the default would make the first run one
    // child long.
    const Change replaced{K::ReplacedRun, Side(1, 0, 1, 2, 0, {4, 11}, 2),
                          Side(1, 0, 1, 1, 0, {4, 7}, 1)};
    QTest::newRow("replaced run")
        << "C" << Listed({replaced}) << 0 << "1 2 2 0 3 0"
        << "1 1 4 0"
        << "Stromy se liší na 1 místě: nezarovnaný úsek potomků. Rozdíl 1 "
           "z 1: úsek potomků, příliš dlouhý na zarovnání, nebyl "
           "zarovnán: v 1. stromu 1. až 2. potomek uzlu č. 1 (2 uzly, od "
           "znaku 5), ve 2. stromu 1. potomek uzlu č. 1 (1 uzel, od "
           "znaku 5).";
    QTest::newRow("replaced run in English")
        << "en_GB" << Listed({replaced}) << 0 << "1 2 2 0 3 0"
        << "1 1 4 0"
        << "The trees differ in 1 place: a run of children not aligned. Difference 1 of 1: a run "
           "of children too long to align was not aligned: in tree 1 children 1 to 2 of node 1 "
           "(2 nodes, from character 5), in tree 2 child 1 of node 1 (1 node, from character 5).";
    // Entries with the same kind and the same labels are summed into one item with its count. Only
    // the current one, the last of the 173, is told with its node and positions.
    QTest::newRow("rename repeated in many records")
        << "C" << Listed(Renames(173, 1234, 5678, 4)) << 172 << Records(173, 1234)
        << Records(173, 5678)
        << "Stromy se liší na 173 místech: 173× jiná hodnota: v 1. stromu 1234, ve 2. stromu "
           "5678. Rozdíl 173 z 173: jiná hodnota v uzlu č. 174: 1. strom tam má 1234 a 2. strom "
           "5678 (1. strom znak 1\u00a0211, 2. strom znak 1\u00a0211).";
    std::vector<Change> mixed = Renames(4, 7, 8, 1);
    // Of four equal renames the first two get other labels, which leaves 7 to 8 twice, 7 to 9 once
    // and 7 to 6 once. The sum starts with the most frequent although it comes last in the list;
    // the two single ones keep the order of the list.
    mixed[0].second.label = 9;
    mixed[1].second.label = 6;
    QTest::newRow("more kinds of change than are summed up")
        << "en_GB" << Listed(mixed) << 2 << Records(4, 7) << "1 4 9 0 6 0 8 0 8 0"
        << "The trees differ in 4 places: 2× another label: 7 in tree 1, 8 in tree 2; another "
           "label: 7 in tree 1, 9 in tree 2; another label: 7 in tree 1, 6 in tree 2. Difference "
           "3 of 4: another label at node 4: tree 1 has 7 there and tree 2 has 8 (tree 1 "
           "character 13, tree 2 character 13).";
    // Three entries are listed while the total is larger, so 4, 6, 8 and 25 places leave 1, 3, 5
    // and 22 unmarked. These cover the Czech plural forms; 22 must take the same form as 5, not
    // that of 3. Listed takes its vector by value, so the same list serves every pass.
    std::vector<Change> manyMore = Renames(3, 7, 8, 1);
    for (const auto& [total, more] :
         {std::pair{4, "další 1 místo"}, std::pair{6, "další 3 místa"},
          std::pair{8, "dalších 5 míst"}, std::pair{25, "dalších 22 míst"}}) {
        // The total goes into the row's name as well, so each pass makes a row that can be told
        // apart and run alone.
        QTest::addRow("%d places, 3 marked", total)
            << "C" << Listed(manyMore, static_cast<std::size_t>(total)) << 0 << Records(3, 7)
            << "1 3 8 0 8 0 8 0"
            << QString::fromUtf8("Stromy se liší na %1 místech: 3× jiná hodnota: v 1. stromu 7, "
                                 "ve 2. stromu 8. Označeno je prvních 3, %2 už ne. Rozdíl 1 z %1: "
                                 "jiná hodnota v uzlu č. 2: 1. strom tam má 7 a 2. strom 8 (1. "
                                 "strom znak 5, 2. strom znak 5).")
                   .arg(total)
                   .arg(QString::fromUtf8(more));
    }
    // The list holds 10,000 entries of 12,345, so 2,345 are told as unmarked. The count in front
    // of the summed rename is that of the listed entries, not the total.
    QTest::newRow("more than ten thousand places")
        << "C" << Listed(Renames(10'000, 7, 8, 1), 12'345) << 0 << Records(10'000, 7)
        << Records(10'000, 8)
        << "Stromy se liší na 12\u00a0345 místech: 10\u00a0000× jiná hodnota: v 1. stromu 7, ve 2. "
           "stromu 8. Označeno je prvních 10\u00a0000, dalších 2\u00a0345 míst už ne. Rozdíl 1 z "
           "12\u00a0345: jiná hodnota v uzlu č. 2: 1. strom tam má 7 a 2. strom 8 (1. strom znak "
           "9, 2. strom znak 9).";
    // One place beyond the list checks the English singular, "1 more place is not".
    QTest::newRow("more than ten thousand places in English")
        << "en_GB" << Listed(Renames(10'000, 7, 8, 1), 10'001) << 0 << Records(10'000, 7)
        << Records(10'000, 8)
        << "The trees differ in 10,001 places: 10,000× another label: 7 in tree 1, 8 in tree 2. "
           "The first 10,000 are marked, 1 more place is not. Difference 1 of 10,001: another "
           "label at node 2: tree 1 has 7 there and tree 2 has 8 (tree 1 character 9, tree 2 "
           "character 9).";
    // An empty list must give an empty sentence. The current index 0 then points at no entry, so
    // it must not be used to read one.
    QTest::newRow("identical trees, no list") << "C" << Differences{} << 0 << "5 0"
                                              << "5 0"
                                              << "";
}

void SentenceTest::eachDifferenceInWords()
{
    QFETCH(QString, locale);
    QFETCH(Differences, differences);
    QFETCH(int, current);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, sentence);
    // As with the answers, the locale comes first, because plural forms and digit grouping are
    // settled while the sentence is made.
    InstallTranslations("stromy", locale.toStdString());
    QCOMPARE(
        QString::fromStdString(DifferencesSentence(differences, static_cast<std::size_t>(current),
                                                   first.toStdString(), second.toStdString())),
        sentence);
}

// Makes a main with a QCoreApplication and no window system, so the test also runs without a
// display. The moc output is included after it because the class is defined in a .cpp file, and
// the generated code needs that definition in sight.
QTEST_GUILESS_MAIN(SentenceTest)
#include "sentence_test.moc"
