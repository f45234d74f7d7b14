// The sentences are the window's own texts, translated in the context "TForm1". Counts, node
// numbers and positions are written with the digit grouping of the sentence's own language
// (the translation names its locale), so that a Czech sentence groups as Czech does whatever
// the system's locale; labels are written as plain decimals, as the texts write them. The path
// from the root is the excerpt's, as the picture draws it.

#include "window/sentence.h"

#include "editor/utf8.h"
#include "window/difference_list.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace {

// The locale of the sentences' language.
QLocale SentenceLocale()
{
    //: The locale whose digit grouping the sentences use, named as QLocale names it.
    return QLocale(QCoreApplication::translate("TForm1", "cs_CZ"));
}

// A count, node number or position, grouped as the sentence's language groups digits.
QString Grouped(std::size_t number)
{
    return SentenceLocale().toString(static_cast<qulonglong>(number));
}

// A label as its text writes it, cut as the picture cuts it.
QString LabelText(std::string_view text, TextSpan span)
{
    constexpr std::size_t kLongest = 12;
    const std::string_view label = text.substr(span.begin, span.end - span.begin);
    if (label.size() <= kLongest) {
        return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
    }
    return QString::fromLatin1(label.data(), kLongest - 1) + QChar(0x2026);
}

// The excerpt's path from the root to its first box in the Place tint, or empty.
QString PathFromRoot(const TreeExcerpt& excerpt, std::string_view text)
{
    std::size_t place = 0;
    while (place < excerpt.boxes.size() && (excerpt.boxes[place].kind != ExcerptBoxKind::Node ||
                                            excerpt.boxes[place].tint != MarkRole::Place)) {
        ++place;
    }
    if (place == excerpt.boxes.size()) {
        return {};
    }
    QStringList steps;
    for (std::size_t k = place; k != kNoParent; k = excerpt.boxes[k].parent) {
        const ExcerptBox& box = excerpt.boxes[k];
        if (box.kind == ExcerptBoxKind::FoldedPath) {
            const char* const folded = box.folded >= 2 && box.folded <= 4
                                           ? QT_TRANSLATE_NOOP("TForm1", "⋯ %1 uzly ⋯")
                                           : QT_TRANSLATE_NOOP("TForm1", "⋯ %1 uzlů ⋯");
            steps.prepend(QCoreApplication::translate("TForm1", folded).arg(Grouped(box.folded)));
        } else if (box.kind == ExcerptBoxKind::Node) {
            steps.prepend(LabelText(text, box.label));
        }
    }
    return QCoreApplication::translate("TForm1", "Cesta od kořene: %1.")
        .arg(steps.join(QStringLiteral(" › ")));
}

// The path of the tree the sentence is about: the one it names, or tree 1.
QString PathOf(const AnswerPlaces& places, std::string_view first, std::string_view second)
{
    const bool named =
        places.kind == AnswerKind::ExtraLeaf || places.kind == AnswerKind::EndsInsideTree;
    const bool inSecond = named && places.tree == 2;
    const std::optional<TreeExcerpt>& excerpt =
        inSecond ? places.excerpt.second : places.excerpt.first;
    return excerpt ? PathFromRoot(*excerpt, inSecond ? second : first) : QString();
}

// The position of the token at `at` in `text`; a missing offset counts as the text's start.
// An answer comes only from texts whose every token converted, and a token that converts is
// ASCII (a sign, digits, a hexadecimal prefix), so each byte of such a text is one character and
// the position needs no pass over the bytes before it.
QString PositionOf([[maybe_unused]] std::string_view text, const std::optional<std::size_t>& at)
{
    const std::size_t offset = at.value_or(0);
    assert(CharacterPosition(text, offset) == offset + 1);
    return Grouped(offset + 1);
}

// "v uzlu č. N" for a pair of nodes, with tree 2's number too where it differs.
QString AtNodes(std::size_t first, std::size_t second)
{
    if (first == second) {
        return QCoreApplication::translate("TForm1", "v uzlu č. %1").arg(Grouped(first));
    }
    return QCoreApplication::translate("TForm1", "v uzlu č. %1 1. stromu a č. %2 2. stromu")
        .arg(Grouped(first), Grouped(second));
}

// Children of a node by their places among its children, counted from 1.
QString ChildrenText(const ChildRange& run)
{
    if (run.size() == 1) {
        return QCoreApplication::translate("TForm1", "%1.").arg(Grouped(run.begin + 1));
    }
    return QCoreApplication::translate("TForm1", "%1. až %2.")
        .arg(Grouped(run.begin + 1), Grouped(run.end));
}

// Where the trees first part.
QString PartingClause(const PartingPlaces& parting, std::string_view first, std::string_view second)
{
    const PartingSide& one = parting.first;
    const PartingSide& two = parting.second;
    if (parting.kind == PartingKind::Labels) {
        return QCoreApplication::translate(
                   "TForm1", "v uzlu č. %1 má 1. strom %2 a 2. strom %3 (1. strom znak %4, "
                             "2. strom znak %5)")
            .arg(Grouped(parting.node), QString::number(one.label), QString::number(two.label),
                 PositionOf(first, one.at), PositionOf(second, two.at));
    }
    if (one.run.size() > 0 && two.run.size() > 0) {
        return QCoreApplication::translate(
                   "TForm1", "uzel č. %1 má jiné potomky, v 1. stromu %2 (od uzlu č. %3, znak %4), "
                             "ve 2. stromu %5 (od uzlu č. %6, znak %7)")
            .arg(Grouped(parting.node), ChildrenText(one.run), Grouped(one.runNodes.first),
                 PositionOf(first, one.at), ChildrenText(two.run), Grouped(two.runNodes.first),
                 PositionOf(second, two.at));
    }
    const bool inFirst = one.run.size() > 0;
    const PartingSide& more = inFirst ? one : two;
    const QString tree = QString::number(inFirst ? 1 : 2);
    const QString position = PositionOf(inFirst ? first : second, more.at);
    if (more.run.size() == 1) {
        return QCoreApplication::translate("TForm1",
                                           "%1. strom má navíc %2. potomka uzlu č. %3 (uzel č. "
                                           "%4, znak %5)")
            .arg(tree, Grouped(more.run.begin + 1), Grouped(parting.node),
                 Grouped(more.runNodes.first), position);
    }
    return QCoreApplication::translate("TForm1", "%1. strom má navíc %2. až %3. potomka uzlu č. "
                                                 "%4 (od uzlu č. %5, znak %6)")
        .arg(tree, Grouped(more.run.begin + 1), Grouped(more.run.end), Grouped(parting.node),
             Grouped(more.runNodes.first), position);
}

// Whether the recorded change is the parting itself, which the sentence names once.
bool RecordedIsParting(const RecordedPlaces& recorded, const PartingPlaces& parting)
{
    if (recorded.kind == AnswerKind::LabelExchange) {
        return parting.kind == PartingKind::Labels && recorded.node == parting.node &&
               recorded.secondNode == parting.node;
    }
    const PartingSide& withLeaf = recorded.tree == 1 ? parting.first : parting.second;
    const PartingSide& without = recorded.tree == 1 ? parting.second : parting.first;
    return parting.kind == PartingKind::Children && withLeaf.run.size() == 1 &&
           without.run.size() == 0 && withLeaf.runNodes.first == recorded.node;
}

QString RecordedClause(const RecordedPlaces& recorded, std::string_view first,
                       std::string_view second)
{
    if (recorded.kind == AnswerKind::LabelExchange) {
        return QCoreApplication::translate(
                   "TForm1", "předtím zaznamenaná záměna %1, 1. strom tam má %2 a 2. strom %3 "
                             "(1. strom znak %4, 2. strom znak %5)")
            .arg(AtNodes(recorded.node, recorded.secondNode), QString::number(recorded.firstLabel),
                 QString::number(recorded.secondLabel), PositionOf(first, recorded.firstAt),
                 PositionOf(second, recorded.secondAt));
    }
    const bool inFirst = recorded.tree == 1;
    return QCoreApplication::translate(
               "TForm1", "předtím zaznamenaný list navíc: %1. strom, list %2, uzel č. %3, znak %4")
        .arg(QString::number(recorded.tree), QString::number(recorded.firstLabel),
             Grouped(recorded.node),
             inFirst ? PositionOf(first, recorded.firstAt) : PositionOf(second, recorded.secondAt));
}

// What a "1" that names no single change says: where the trees first part, then what the
// comparison met or recorded.
QString DifferenceClauses(const AnswerPlaces& places, std::string_view first,
                          std::string_view second)
{
    QStringList clauses{PartingClause(places.parting, first, second)};
    if (places.kind == AnswerKind::UnnamedDifference) {
        clauses << QCoreApplication::translate("TForm1",
                                               "pravidlo porovnalo potomky uzlu č. %1 jen podle "
                                               "hodnot (1. strom znak %2, 2. strom znak %3)")
                       .arg(Grouped(places.node), PositionOf(first, places.firstAt),
                            PositionOf(second, places.secondAt));
        return clauses.join("; ");
    }
    if (places.recorded.kind != AnswerKind::TreesSame &&
        !RecordedIsParting(places.recorded, places.parting)) {
        clauses << RecordedClause(places.recorded, first, second);
    }
    clauses << QCoreApplication::translate("TForm1",
                                           "pravidlo se zastavilo %1 (1. strom znak %2, 2. strom "
                                           "znak %3)")
                   .arg(AtNodes(places.node, places.secondNode), PositionOf(first, places.firstAt),
                        PositionOf(second, places.secondAt));
    return clauses.join("; ");
}

// The Czech form of a count: one for 1, few for 2 to 4, many for the rest; each a text of
// its own, which the translation gives as its language counts.
const char* CountForm(std::size_t count, const char* one, const char* few, const char* many)
{
    return count == 1 ? one : (count >= 2 && count <= 4 ? few : many);
}

QString Counted(std::size_t count, const char* one, const char* few, const char* many)
{
    return QCoreApplication::translate("TForm1", CountForm(count, one, few, many))
        .arg(Grouped(count));
}

// A subtree's size: "1 uzel", "3 uzly", "7 uzlů".
QString NodeCount(std::size_t size)
{
    return Counted(size, QT_TRANSLATE_NOOP("TForm1", "%1 uzel"),
                   QT_TRANSLATE_NOOP("TForm1", "%1 uzly"), QT_TRANSLATE_NOOP("TForm1", "%1 uzlů"));
}

// The side of an entry that holds its subtree: tree 2's for Added, else tree 1's.
const ChangeSide& HoldingSide(const Change& change)
{
    return change.kind == ChangeKind::Added ? change.second : change.first;
}

// What makes two entries the same change for the summary: the kind, the labels and the size.
using ChangeKey = std::tuple<ChangeKind, std::int64_t, std::int64_t, std::size_t>;

ChangeKey KeyOf(const Change& change)
{
    switch (change.kind) {
    case ChangeKind::ChangedLabel:
        return {change.kind, change.first.label, change.second.label, 0};
    case ChangeKind::ReplacedRun:
        return {change.kind, 0, 0, 0};
    case ChangeKind::Removed:
    case ChangeKind::Added:
    case ChangeKind::Moved:
        break;
    }
    const ChangeSide& side = HoldingSide(change);
    return {change.kind, side.label, 0, side.size};
}

// One change of the summary, without its count.
QString ChangeInShort(const Change& change)
{
    const ChangeSide& side = HoldingSide(change);
    switch (change.kind) {
    case ChangeKind::ChangedLabel:
        return QCoreApplication::translate("TForm1",
                                           "jiná hodnota: v 1. stromu %1, ve 2. stromu %2")
            .arg(QString::number(change.first.label), QString::number(change.second.label));
    case ChangeKind::Removed:
        return QCoreApplication::translate("TForm1", "podstrom %1 jen v 1. stromu (%2)")
            .arg(QString::number(side.label), NodeCount(side.size));
    case ChangeKind::Added:
        return QCoreApplication::translate("TForm1", "podstrom %1 jen ve 2. stromu (%2)")
            .arg(QString::number(side.label), NodeCount(side.size));
    case ChangeKind::Moved:
        return QCoreApplication::translate("TForm1", "přesunutý podstrom %1 (%2)")
            .arg(QString::number(side.label), NodeCount(side.size));
    case ChangeKind::ReplacedRun:
        break;
    }
    return QCoreApplication::translate("TForm1", "nezarovnaný úsek potomků");
}

// The kept entries counted by change, the most frequent first (of equal counts, the one met
// first), at most kShown of them and an ellipsis for the rest.
QString ChangesInShort(const std::vector<Change>& changes)
{
    constexpr std::size_t kShown = 3;
    struct Group {
        ChangeKey key;
        std::size_t first; // the index of its first entry
        std::size_t count;
    };
    std::vector<std::pair<ChangeKey, std::size_t>> keyed;
    keyed.reserve(changes.size());
    for (std::size_t k = 0; k < changes.size(); ++k) {
        keyed.emplace_back(KeyOf(changes[k]), k);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<Group> groups;
    for (const auto& [key, index] : keyed) {
        if (groups.empty() || groups.back().key != key) {
            groups.push_back({key, index, 0});
        }
        ++groups.back().count;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.count != b.count ? a.count > b.count : a.first < b.first;
    });
    QStringList shown;
    for (std::size_t k = 0; k < groups.size() && k < kShown; ++k) {
        const QString change = ChangeInShort(changes[groups[k].first]);
        shown << (groups[k].count == 1 ? change
                                       : QCoreApplication::translate("TForm1", "%1× %2")
                                             .arg(Grouped(groups[k].count), change));
    }
    if (groups.size() > kShown) {
        shown << QStringLiteral("…");
    }
    return shown.join(QStringLiteral("; "));
}

// A subtree where it stands: "uzel č. 12 (znak 23), potomek uzlu č. 10".
QString SubtreeAt(const ChangeSide& side, std::string_view text)
{
    if (side.parent == 0) {
        return QCoreApplication::translate("TForm1", "uzel č. %1 (znak %2)")
            .arg(Grouped(side.node), PositionOf(text, side.span.begin));
    }
    return QCoreApplication::translate("TForm1", "uzel č. %1 (znak %2), potomek uzlu č. %3")
        .arg(Grouped(side.node), PositionOf(text, side.span.begin), Grouped(side.parent));
}

// The slot a subtree of the other tree would stand in: among the children of `side.node`,
// before its first child or after the one before the slot.
QString SlotAt(const ChangeSide& side, std::string_view text)
{
    // The character that the field's mark of the slot starts at.
    const QString position = PositionOf(text, ShownSpan(side.span, text).begin);
    if (side.slot == 0) {
        return QCoreApplication::translate("TForm1", "jako 1. potomek uzlu č. %1 (znak %2)")
            .arg(Grouped(side.node), position);
    }
    return QCoreApplication::translate("TForm1", "za %1. potomkem uzlu č. %2 (znak %3)")
        .arg(Grouped(side.slot), Grouped(side.node), position);
}

// A run of children of a replaced run: "3. až 40. potomek uzlu č. 2 (120 uzlů, od znaku 5)".
QString RunAt(const ChangeSide& side, std::string_view text)
{
    const ChildRange run{side.slot, side.slotEnd};
    if (run.size() == 0) {
        return QCoreApplication::translate("TForm1", "žádný potomek uzlu č. %1 (znak %2)")
            .arg(Grouped(side.node), PositionOf(text, side.span.begin));
    }
    return QCoreApplication::translate("TForm1", "%1 potomek uzlu č. %2 (%3, od znaku %4)")
        .arg(ChildrenText(run), Grouped(side.node), NodeCount(side.size),
             PositionOf(text, side.span.begin));
}

// One entry in full.
QString ChangeInFull(const Change& change, std::string_view first, std::string_view second)
{
    const ChangeSide& one = change.first;
    const ChangeSide& two = change.second;
    switch (change.kind) {
    case ChangeKind::ChangedLabel:
        return QCoreApplication::translate(
                   "TForm1", "jiná hodnota %1: 1. strom tam má %2 a 2. strom %3 (1. strom znak "
                             "%4, 2. strom znak %5)")
            .arg(AtNodes(one.node, two.node), QString::number(one.label),
                 QString::number(two.label), PositionOf(first, one.span.begin),
                 PositionOf(second, two.span.begin));
    case ChangeKind::Removed:
        return QCoreApplication::translate(
                   "TForm1", "1. strom má navíc podstrom %1 (%2): %3; ve 2. stromu by stál %4")
            .arg(QString::number(one.label), NodeCount(one.size), SubtreeAt(one, first),
                 SlotAt(two, second));
    case ChangeKind::Added:
        return QCoreApplication::translate(
                   "TForm1", "2. strom má navíc podstrom %1 (%2): %3; v 1. stromu by stál %4")
            .arg(QString::number(two.label), NodeCount(two.size), SubtreeAt(two, second),
                 SlotAt(one, first));
    case ChangeKind::Moved:
        return QCoreApplication::translate(
                   "TForm1", "přesunutý podstrom %1 (%2): v 1. stromu %3, ve 2. stromu %4")
            .arg(QString::number(one.label), NodeCount(one.size), SubtreeAt(one, first),
                 SubtreeAt(two, second));
    case ChangeKind::ReplacedRun:
        break;
    }
    return QCoreApplication::translate("TForm1", "úsek potomků, příliš dlouhý na zarovnání, "
                                                 "nebyl zarovnán: v 1. stromu %1, ve 2. stromu %2")
        .arg(RunAt(one, first), RunAt(two, second));
}

} // namespace

std::size_t CharacterPosition(std::string_view text, std::size_t offset)
{
    // Every byte but a continuation byte (10xxxxxx) starts a character.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char c) {
               return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
           }));
}

std::string AnswerSentence(const AnswerPlaces& places, std::string_view first,
                           std::string_view second)
{
    const std::string_view own = places.tree == 2 ? second : first;
    const std::optional<std::size_t>& ownAt = places.tree == 2 ? places.secondAt : places.firstAt;
    const QString tree = QString::number(places.tree);
    const QString node = Grouped(places.node);
    QString sentence;
    switch (places.kind) {
    case AnswerKind::TreesSame:
        sentence = QCoreApplication::translate("TForm1", "Stromy jsou shodné.");
        break;
    case AnswerKind::LabelExchange:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Záměna hodnot %1 a %2: poprvé v uzlu č. %3, 1. strom tam má %4 a "
                          "2. strom %5 (1. strom znak %6, 2. strom znak %7).")
                .arg(QString::number(places.firstNumber), QString::number(places.secondNumber),
                     node, QString::number(places.firstLabel), QString::number(places.secondLabel),
                     PositionOf(first, places.firstAt), PositionOf(second, places.secondAt));
        break;
    case AnswerKind::ExtraLeaf:
        sentence =
            QCoreApplication::translate("TForm1",
                                        "%1. strom má navíc list %2: uzel č. %3, znak %4.")
                .arg(tree, QString::number(places.firstNumber), node, PositionOf(own, ownAt));
        break;
    case AnswerKind::MoreThanOneChange:
        sentence =
            QCoreApplication::translate("TForm1", "Stromy se liší víc než jednou změnou: %1.")
                .arg(DifferenceClauses(places, first, second));
        break;
    case AnswerKind::UnnamedDifference:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Stromy nejsou shodné, pravidlo ale žádnou změnu nepojmenovalo: %1.")
                .arg(DifferenceClauses(places, first, second));
        break;
    case AnswerKind::NotBalanced:
        sentence = QCoreApplication::translate(
                       "TForm1",
                       "1. strom není vyvážený: uzel č. %1 (znak %2) má podstromy výšek %3 a %4.")
                       .arg(node, PositionOf(first, places.firstAt),
                            Grouped(static_cast<std::size_t>(places.firstNumber)),
                            Grouped(static_cast<std::size_t>(places.secondNumber)));
        break;
    case AnswerKind::EmptyText:
        sentence = QCoreApplication::translate("TForm1", "%1. strom: prázdný text.").arg(tree);
        break;
    case AnswerKind::OddCount:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: lichý počet čísel (poslední číslo na znaku %2).")
                       .arg(tree, PositionOf(own, ownAt));
        break;
    case AnswerKind::EndsInsideTree:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: text končí uprostřed stromu, uzel č. %2 (znak %3) "
                                 "čeká na další potomky.")
                       .arg(tree, node, PositionOf(own, ownAt));
        break;
    }
    const QString path = PathOf(places, first, second);
    if (!path.isEmpty()) {
        sentence += QLatin1Char(' ') + path;
    }
    return ToUtf8(sentence);
}

std::string ErrorSentence(int text, std::string_view source, std::size_t offset, bool resultKept)
{
    QString sentence =
        text == 0 ? QCoreApplication::translate("TForm1", "Porovnání skončilo chybou.")
                  : QCoreApplication::translate("TForm1", "Porovnání skončilo chybou: %1. strom, "
                                                          "znak %2.")
                        .arg(QString::number(text), Grouped(CharacterPosition(source, offset)));
    if (resultKept) {
        sentence +=
            ' ' + QCoreApplication::translate("TForm1", "Výsledek je z předchozího porovnání.");
    }
    return ToUtf8(sentence);
}

std::string MarkKeysSentence()
{
    return ToUtf8(QCoreApplication::translate(
        "TForm1", "F8 a Shift+F8 přesunou kurzor v poli na další a předchozí označené místo."));
}

std::string DifferencesSentence(const Differences& differences, std::size_t current,
                                std::string_view first, std::string_view second)
{
    const std::vector<Change>& changes = differences.changes;
    if (changes.empty()) {
        return {};
    }
    QString sentence =
        differences.total == 1
            ? QCoreApplication::translate("TForm1", "Stromy se liší na 1 místě: %1.")
                  .arg(ChangesInShort(changes))
            : QCoreApplication::translate("TForm1", "Stromy se liší na %1 místech: %2.")
                  .arg(Grouped(differences.total), ChangesInShort(changes));
    if (differences.total > changes.size()) {
        const std::size_t more = differences.total - changes.size();
        sentence += QLatin1Char(' ') +
                    QCoreApplication::translate("TForm1", "Označeno je prvních %1, %2 už ne.")
                        .arg(Grouped(changes.size()),
                             Counted(more, QT_TRANSLATE_NOOP("TForm1", "další %1 místo"),
                                     QT_TRANSLATE_NOOP("TForm1", "další %1 místa"),
                                     QT_TRANSLATE_NOOP("TForm1", "dalších %1 míst")));
    }
    const std::size_t shown = std::min(current, changes.size() - 1);
    sentence += QLatin1Char(' ') + QCoreApplication::translate("TForm1", "Rozdíl %1 z %2: %3.")
                                       .arg(Grouped(shown + 1), Grouped(differences.total),
                                            ChangeInFull(changes[shown], first, second));
    return ToUtf8(sentence);
}

std::string DifferenceKeysSentence()
{
    return ToUtf8(QCoreApplication::translate(
        "TForm1", "F8 a Shift+F8 v poli výsledku přejdou na další a předchozí rozdíl."));
}
