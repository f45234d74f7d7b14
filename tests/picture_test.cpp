// The picture of an answer in the result field's hint: the labels it shows, its layout (no two
// boxes overlap, everything inside the picture, twice as large at scale 2, fitted to screens,
// partners on one row), the texts of its folds, and what the painter puts where. Content is
// built here box by box, as an excerpt would give it, or gathered from the answer to two texts.

#include "editor/text_mark.h"
#include "explain/where.h"
#include "forms/translations.h"
#include "picture/picture_layout.h"
#include "picture/picture_paint.h"
#include "picture/tree_picture.h"
#include "support/tree_text.h"

#include <initializer_list>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>

// Builds small excerpt trees, or gathers them from two texts, lays them out with LayOutPicture,
// and checks the rectangles, lines, texts and painted pixels that come out. The builders in the
// unnamed namespace supply the content. The _data slots pair it with a scale, locale or screen
// size, and the slot of the same name runs once for each row. The layout checks take one fixed
// font, so sizes compare between calls. Two settings are shared by the whole process: the default
// locale, set once before the tests, and the installed translations, which the test that changes
// them puts back.
Q_DECLARE_METATYPE(PictureContent)

namespace {

// A tree of boxes, each added under the box it names (its index), in preorder.
class TreeBuilder {
public:
    // childCount is what the node has in its tree, not how many boxes are drawn under it, and the
    // two may differ. A count above 0 with nothing drawn under the box yields a marker: "2" with
    // one child shows "▸ 1" beneath it. Once a box is added under it, the marker goes away.
    TreeBuilder& Node(std::size_t parent, const QString& label, std::size_t childCount = 0,
                      std::optional<MarkRole> tint = std::nullopt)
    {
        ExcerptBox box;
        box.parent = parent;
        box.childCount = childCount;
        box.tint = tint;
        return Add(box, label);
    }
    TreeBuilder& Place(std::size_t parent, const QString& label, std::size_t childCount = 0)
    {
        return Node(parent, label, childCount, MarkRole::Place);
    }
    // A fold has a count in place of a label, and the layout makes its text from that count, so
    // 123456 folded siblings read "+123 456" in Czech. It takes an index like any other box, so
    // later boxes can hang under it.
    TreeBuilder& Fold(ExcerptBoxKind kind, std::size_t parent, std::size_t folded)
    {
        ExcerptBox box;
        box.kind = kind;
        box.parent = parent;
        box.folded = folded;
        return Add(box, {});
    }
    // Changes the box added last, so it has to follow directly after that box; on a builder
    // without boxes there is nothing to change and back() is undefined.
    TreeBuilder& Height(std::uint32_t height)
    {
        tree_.boxes.back().height = height;
        return *this;
    }
    // Works on the last box as Height does, and replaces the tint that Node or Place gave it.
    TreeBuilder& Tint(MarkRole role)
    {
        tree_.boxes.back().tint = role;
        return *this;
    }
    PictureTree Done() const { return tree_; }

private:
    // The parent must have been added before its child: an index not yet in the vector leaves
    // childrenDrawn unset, just as kNoParent does for a root.
    TreeBuilder& Add(ExcerptBox box, const QString& label)
    {
        // A parent that now has a box under it draws its children.
        if (box.parent < tree_.boxes.size()) {
            tree_.boxes[box.parent].childrenDrawn = true;
        }
        // Box and label go in together, a fold with an empty label, so that labels[i] always
        // belongs to boxes[i].
        tree_.boxes.push_back(box);
        tree_.labels.push_back(label);
        return *this;
    }

    // Done returns a copy, so the builder keeps its tree and could go on adding to it.
    PictureTree tree_;
};

// The root 1 with the leaves 2 and 3, the second a Place: an exchange of its label.
PictureTree SmallExchange(const QString& label)
{
    // Three boxes: the root at index 0, then its two leaves at 1 and 2. treesStandSideBySide
    // counts on this number to tell the trees apart.
    return TreeBuilder().Node(kNoParent, "1", 2).Node(0, "2").Place(0, label).Done();
}

// A chain 1 › 7 › ⋯ › 41 › 33 › 8 with the last node a Place.
PictureTree FoldedPath(std::size_t folded)
{
    // The numbers are box indices, not labels: the fold is box 2 and "41" hangs under it, as if
    // the fold were a node of the chain. "12" is box 5 and the parent of the place "8". A box
    // inserted further up would shift all the later indices.
    return TreeBuilder()
        .Node(kNoParent, "1", 1)
        .Node(0, "7", 1)
        .Fold(ExcerptBoxKind::FoldedPath, 1, folded)
        .Node(2, "41", 1)
        .Node(3, "33", 1)
        .Node(4, "12", 1)
        .Place(5, "8")
        .Done();
}

// A root whose place has siblings folded on both sides and children of its own, all with the
// longest labels the picture shows.
PictureTree Widest(int siblings, int children)
{
    // `siblings` includes the place itself, which stands at position siblings / 2: with 7 there
    // are three siblings on each side of it. With 0 the loop adds no place at all. The child
    // counts and folded counts are chosen for the width of their texts and need not add up.
    TreeBuilder tree;
    // Eleven characters and an ellipsis, the form ShownLabel gives to a token of more than 12
    // characters. Digits are used because labels are numbers.
    const QString longest = QString(11, '8') + QChar(0x2026);
    tree.Node(kNoParent, longest, 1000).Fold(ExcerptBoxKind::FoldedSiblings, 0, 123456);
    for (int i = 0; i < siblings; ++i) {
        if (i == siblings / 2) {
            tree.Place(0, longest, 5000);
            // The root is box 0, the left fold box 1, and each sibling before the place adds one
            // box, so the place at position i has index i + 2. With 7 siblings i is 3 and the
            // place is box 5. Siblings after it have higher indices, but they name only the root,
            // so nothing depends on those.
            const std::size_t place = static_cast<std::size_t>(i) + 2;
            for (int j = 0; j < children; ++j) {
                tree.Node(place, longest, 99999);
            }
            tree.Fold(ExcerptBoxKind::FoldedSiblings, place, 4000);
        } else {
            tree.Node(0, longest, 7);
        }
    }
    return tree.Fold(ExcerptBoxKind::FoldedSiblings, 0, 654321).Done();
}

// The unbalanced root with its children's heights, the tallest and shortest in Context.
PictureTree Unbalanced()
{
    // Height and Tint each apply to the Node above them. Only "2" has a child, which is not drawn,
    // so it alone carries a fold marker besides its height; "6" has a height but no tint.
    return TreeBuilder()
        .Place(kNoParent, "1", 3)
        .Node(0, "2", 1)
        .Height(3)
        .Tint(MarkRole::Context)
        .Node(0, "6", 0)
        .Height(2)
        .Node(0, "9", 0)
        .Height(1)
        .Tint(MarkRole::Context)
        .Done();
}

// A root whose two children each draw three leaves, the second leaf of each a Place: their
// subtrees share their deepest level, which the packing must keep apart too.
PictureTree TwoDeepSiblings(const QString& left, const QString& right)
{
    // Preorder puts "2" at index 1 and its three leaves at 2 to 4, so "6" is box 5, the parent
    // that the last three boxes name.
    return TreeBuilder()
        .Node(kNoParent, "1", 2)
        .Node(0, "2", 3)
        .Node(1, "3")
        .Place(1, left)
        .Node(1, "5")
        .Node(0, "6", 3)
        .Place(5, right)
        .Node(5, "8")
        .Node(5, "9")
        .Done();
}

// A node that lacks a leaf the other tree has: a dashed slot among its children.
PictureTree Lacking(std::size_t missing)
{
    // The slot is a box of its own under the root and is not part of the root's child count of 2.
    return TreeBuilder()
        .Place(kNoParent, "1", 2)
        .Node(0, "2")
        .Node(0, "3")
        .Fold(ExcerptBoxKind::MissingSlot, 0, missing)
        .Done();
}

// A Node box whose label is `label` of its text.
ExcerptBox LabelBox(std::size_t parent, TextSpan label)
{
    ExcerptBox box;
    box.parent = parent;
    box.label = label;
    return box;
}

ExcerptBox FoldedSiblingsBox(std::size_t parent)
{
    // No label span is set here: labelsAreReadFromTheirTexts expects such a box to get an empty
    // label.
    ExcerptBox box;
    box.kind = ExcerptBoxKind::FoldedSiblings;
    box.parent = parent;
    box.folded = 1;
    return box;
}

PictureContent Both(PictureTree first, PictureTree second)
{
    return {std::move(first), std::move(second)};
}

QFont PictureFont()
{
    // A size in pixels does not depend on the screen's resolution, as one in points would, so the
    // screen sizes in the test rows mean the same on each machine.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

// Every box and text of the layout, with what it is.
QList<QPair<QRect, QString>> Items(const PictureLayout& layout)
{
    // Connecting lines and the dashed line are left out, since lines have to meet the boxes they
    // join. The words beside each rectangle are only for the failure message.
    QList<QPair<QRect, QString>> items;
    for (const LaidOutBox& box : layout.boxes) {
        items.append({box.rect, "box '" + box.text + "'"});
    }
    for (const LaidOutText& text : layout.texts) {
        items.append({text.rect, "text '" + text.text + "'"});
    }
    return items;
}

const LaidOutBox* BoxWithText(const PictureLayout& layout, const QString& text)
{
    // Returns the first match, or null if there is none. The pointer leads into the layout, which
    // must outlive it. Where both trees draw the same text, this finds only the earlier box;
    // partnersStandOnOneRow has its own search by side for that.
    for (const LaidOutBox& box : layout.boxes) {
        if (box.text == text) {
            return &box;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test finds the slots by name: it calls a _data slot to fill the table and then the slot
// without that suffix for each row. initTestCase is called once before all of them. Renaming one
// slot of a pair leaves the other without its data.
class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void labelsAreShownAsWrittenUpTo12Characters_data();
    void labelsAreShownAsWrittenUpTo12Characters();
    void labelsAreReadFromTheirTexts();
    void noTwoBoxesOverlapAndAllLieInside_data();
    void noTwoBoxesOverlapAndAllLieInside();
    void scale2IsTwiceAsLarge_data();
    void scale2IsTwiceAsLarge();
    void pictureFitsTheScreen_data();
    void pictureFitsTheScreen();
    void foldsAndMarkersSayWhatTheyHold_data();
    void foldsAndMarkersSayWhatTheyHold();
    void treesStandSideBySide();
    void partnersStandOnOneRow_data();
    void partnersStandOnOneRow();
    void marksUnderABoxMoveNoRowInOneTreeAlone_data();
    void marksUnderABoxMoveNoRowInOneTreeAlone();
    void placeIsOutlinedBoldContextPlain_data();
    void placeIsOutlinedBoldContextPlain();
    void noExcerptNoPicture();
};

// German groups with a full stop, which neither expected language does: 9996 would read "9.996"
// rather than "9 996" in Czech or "9,996" in English. A count formatted with the default locale
// thus fails the text comparisons.
void PictureTest::initTestCase()
{
    // Counts are grouped as the picture's language does, whatever the locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
}

// The limit is tested from both sides: 12 characters stay whole, while 13 become the first 11 and
// an ellipsis, which is 12 characters again. Prefixes, signs and leading zeros count as
// characters, because the token is shown as written and not as a number.
void PictureTest::labelsAreShownAsWrittenUpTo12Characters_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a short label") << "5"
                                   << "5";
    QTest::newRow("11 characters, the most negative label") << "-2147483648"
                                                            << "-2147483648";
    QTest::newRow("hexadecimal as written") << "$7fffFFFF"
                                            << "$7fffFFFF";
    QTest::newRow("12 characters whole") << "0x0000000001"
                                         << "0x0000000001";
    QTest::newRow("13 characters cut") << "0000000000042"
                                       << "00000000000…";
    QTest::newRow("a million leading zeros") << QString(1'000'000, '0') + "7"
                                             << "00000000000…";
}

void PictureTest::labelsAreShownAsWrittenUpTo12Characters()
{
    QFETCH(QString, token);
    QFETCH(QString, shown);
    QCOMPARE(ShownLabel(token.toStdString()), shown);
}

// The spans of an excerpt's Node boxes in the texts they came from; a span past its text's end
// is cut there.
void PictureTest::labelsAreReadFromTheirTexts()
{
    AnswerExcerpt excerpt;
    // Spans are begin and end, the end not included: in "1 2 $1A 0 3 0" the span 4 to 7 is "$1A".
    // In the second text of 10 characters, 9 to 40 is cut to 9 to 10, which leaves "0". The fold
    // box still takes an entry in labels, an empty one, so that indices match the boxes.
    excerpt.first =
        TreeExcerpt{{LabelBox(kNoParent, {0, 1}), LabelBox(0, {4, 7}), FoldedSiblingsBox(0)}};
    excerpt.second = TreeExcerpt{{LabelBox(kNoParent, {4, 8}), LabelBox(0, {9, 40})}};
    const PictureContent content = PictureContentOf(excerpt, "1 2 $1A 0 3 0", "1 2 0x1f 0");
    QVERIFY(content.first.has_value() && content.second.has_value());
    QCOMPARE(content.first->labels, std::vector<QString>({"1", "$1A", ""}));
    QCOMPARE(content.second->labels, std::vector<QString>({"0x1f", "0"}));
}

void PictureTest::noTwoBoxesOverlapAndAllLieInside_data()
{
    QTest::addColumn<PictureContent>("content");
    QTest::addColumn<double>("scale");
    QTest::newRow("an exchange in both trees")
        << Both(SmallExchange("3"), SmallExchange("2")) << 1.0;
    QTest::newRow("a path folded in the middle") << Both(FoldedPath(9996), FoldedPath(9996)) << 1.0;
    QTest::newRow("siblings folded on both sides, children folded")
        << Both(Widest(7, 7), Widest(7, 7)) << 1.0;
    QTest::newRow("the same at scale 2") << Both(Widest(7, 7), Widest(7, 7)) << 2.0;
    QTest::newRow("the same at scale 1.25") << Both(Widest(7, 7), Widest(7, 7)) << 1.25;
    QTest::newRow("heights and fold markers under children")
        << PictureContent{Unbalanced(), std::nullopt} << 1.0;
    QTest::newRow("two siblings each with three children")
        << Both(TwoDeepSiblings("4", "7"), TwoDeepSiblings("50", "70")) << 1.0;
    QTest::newRow("two siblings each with three children at scale 2")
        << Both(TwoDeepSiblings("4", "7"), TwoDeepSiblings("50", "70")) << 2.0;
    QTest::newRow("a missing slot, and five of them") << Both(Lacking(1), Lacking(5)) << 1.0;
    QTest::newRow("the second text only") << PictureContent{std::nullopt, Lacking(3)} << 1.0;
    QTest::newRow("a place at the root alone") << Both(TreeBuilder().Place(kNoParent, "5").Done(),
                                                       TreeBuilder().Place(kNoParent, "6").Done())
                                               << 1.0;
    QTest::newRow("boxes that name no parent stand side by side")
        << PictureContent{TreeBuilder().Node(kNoParent, "1").Place(kNoParent, "2").Done(),
                          std::nullopt}
        << 1.0;
}

void PictureTest::noTwoBoxesOverlapAndAllLieInside()
{
    QFETCH(PictureContent, content);
    QFETCH(double, scale);
    const PictureLayout layout = LayOutPicture(content, PictureFont(), scale);
    // Coordinates are pixels with the origin at the top left, so the last column inside is width -
    // 1.
    const QRect whole(QPoint(0, 0), layout.size);
    const auto items = Items(layout);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QVERIFY2(whole.contains(items[i].first), qPrintable(items[i].second));
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            // Rectangles intersect when they share a pixel, so boxes that merely touch pass.
            // Starting j at i + 1 compares each pair once and no item with itself.
            QVERIFY2(!items[i].first.intersects(items[j].first),
                     qPrintable(items[i].second + " overlaps " + items[j].second));
        }
    }
    for (const QLine& line : layout.lines) {
        QVERIFY(whole.contains(line.p1()) && whole.contains(line.p2()));
    }
    // Measured in the layout's own font and not in PictureFont(), because the rectangles are in
    // scaled pixels. The strict comparison leaves at least one pixel beside each text.
    const QFontMetrics metrics(layout.font);
    for (const LaidOutBox& box : layout.boxes) {
        QVERIFY2(metrics.horizontalAdvance(box.text) < box.rect.width(), qPrintable(box.text));
    }
    // QRect::contains is false for a null rectangle, so this also demands that the layout names a
    // part to keep, even when there is one tree only.
    QVERIFY(whole.contains(layout.kept));
}

void PictureTest::scale2IsTwiceAsLarge_data()
{
    QTest::addColumn<PictureContent>("content");
    QTest::newRow("an exchange") << Both(SmallExchange("3"), SmallExchange("2"));
    QTest::newRow("the widest excerpt") << Both(Widest(7, 7), Widest(7, 7));
}

// Measured at each scale, the texts round differently: within 2 %.
void PictureTest::scale2IsTwiceAsLarge()
{
    QFETCH(PictureContent, content);
    const QSize once = LayOutPicture(content, PictureFont(), 1.0).size;
    const QSize twice = LayOutPicture(content, PictureFont(), 2.0).size;
    // The division is in whole pixels: a picture 400 wide allows 8 either way, so 792 to 808 pass
    // at scale 2, while a side below 50 has to double exactly.
    QVERIFY2(std::abs(twice.width() - 2 * once.width()) <= once.width() / 50,
             qPrintable(QString("%1 against %2").arg(twice.width()).arg(once.width())));
    QVERIFY2(std::abs(twice.height() - 2 * once.height()) <= once.height() / 50,
             qPrintable(QString("%1 against %2").arg(twice.height()).arg(once.height())));
}

void PictureTest::pictureFitsTheScreen_data()
{
    QTest::addColumn<PictureContent>("content");
    QTest::addColumn<QSize>("room"); // in device-independent pixels
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("cut");
    const PictureContent small = Both(SmallExchange("3"), SmallExchange("2"));
    const PictureContent wide = Both(Widest(7, 7), Widest(7, 7));
    QTest::newRow("small, scale 1") << small << QSize(1024, 600) << 1.0 << false << false;
    QTest::newRow("small, scale 2") << small << QSize(1024, 600) << 2.0 << false << false;
    QTest::newRow("widest on a large screen, scale 1")
        << wide << QSize(3800, 1000) << 1.0 << false << false;
    QTest::newRow("widest on a large screen, scale 2")
        << wide << QSize(3800, 1000) << 2.0 << false << false;
    QTest::newRow("widest shrunk on a full HD screen, scale 1")
        << wide << QSize(1910, 900) << 1.0 << true << false;
    QTest::newRow("widest shrunk on a full HD screen, scale 2")
        << wide << QSize(1910, 900) << 2.0 << true << false;
    QTest::newRow("widest cut on a small screen, scale 1")
        << wide << QSize(1014, 500) << 1.0 << true << true;
    QTest::newRow("widest cut on a small screen, scale 2")
        << wide << QSize(1014, 500) << 2.0 << true << true;
}

// The hint's choice of scale: the screen's ratio where the picture fits, else shrunk to fit,
// else shrunk as far as it goes and cut around its place, which still fits.
void PictureTest::pictureFitsTheScreen()
{
    QFETCH(PictureContent, content);
    QFETCH(QSize, room);
    QFETCH(double, ratio);
    QFETCH(bool, shrunk);
    QFETCH(bool, cut);
    const TreePicture picture(content);
    // The room is given in device-independent pixels but the picture is laid out in device pixels:
    // 1910 × 900 at ratio 2 gives 3820 × 1800. That is why the rows for scale 1 and 2 expect the
    // same outcome.
    const QSize deviceRoom = room * ratio;
    const double scale = FittingScale(picture, PictureFont(), ratio, deviceRoom);
    const QSize size = picture.SizeAt(scale, PictureFont());
    QCOMPARE(scale < ratio, shrunk);
    // The limit on shrinking is relative to the screen's ratio, so a picture on a screen of ratio
    // 2 stops at twice the scale it would at ratio 1.
    QVERIFY(scale >= ratio * kSmallestHintShrink);
    const bool fits = size.width() <= deviceRoom.width() && size.height() <= deviceRoom.height();
    // `cut` means that the picture is still too large at the chosen scale, in one direction or
    // both. It can only follow shrinking, which is why no row has cut without shrunk.
    QCOMPARE(!fits, cut);
    const QRect kept = picture.KeptInView(scale, PictureFont());
    QVERIFY(kept.width() <= deviceRoom.width() && kept.height() <= deviceRoom.height());
}

void PictureTest::foldsAndMarkersSayWhatTheyHold_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<PictureContent>("content");
    QTest::addColumn<QStringList>("texts"); // of boxes and texts, in the layout's order
    const PictureContent path{FoldedPath(9996), std::nullopt};
    // Czech counts 2 to 4 nodes as "uzly", more as "uzlů".
    const struct {
        std::size_t folded;
        const char* name;
        const char* shown;
    } shortFolds[] = {{2, "two", "⋯ 2 uzly"},
                      {3, "three", "⋯ 3 uzly"},
                      {4, "four", "⋯ 4 uzly"},
                      {5, "five", "⋯ 5 uzlů"}};
    for (const auto& fold : shortFolds) {
        QTest::newRow(qPrintable(QString("a path of %1 folded, in Czech").arg(fold.name)))
            << "cs_CZ" << PictureContent{std::nullopt, FoldedPath(fold.folded)}
            << QStringList{"1", "7", fold.shown, "41", "33", "12", "8", "2. strom"};
    }
    QTest::newRow("a folded path, in Czech")
        << "cs_CZ" << path
        << QStringList{"1", "7", "⋯ 9\u00a0996 uzlů", "41", "33", "12", "8", "1. strom"};
    QTest::newRow("a folded path, in English")
        << "en_GB" << path
        << QStringList{"1", "7", "⋯ 9,996 nodes", "41", "33", "12", "8", "Tree 1"};
    const PictureContent unbalanced{Unbalanced(), std::nullopt};
    // Fold markers are boxes and come right after the box they belong to, whereas heights are
    // texts and follow the tree's caption. This is why "▸ 1" stands between "2" and "6" but the
    // heights come last.
    QTest::newRow("heights under children, in Czech")
        << "cs_CZ" << unbalanced
        << QStringList{"1", "2", "▸ 1", "6", "9", "1. strom", "výška 3", "výška 2", "výška 1"};
    QTest::newRow("heights under children, in English")
        << "en_GB" << unbalanced
        << QStringList{"1", "2", "▸ 1", "6", "9", "Tree 1", "height 3", "height 2", "height 1"};
    // The root's 1000 and the place's 5000 appear nowhere, since both have boxes drawn under them.
    // Only the place's child, with 99999 children not drawn, gets a marker.
    QTest::newRow("siblings and children folded, child counts")
        << "cs_CZ" << PictureContent{std::nullopt, Widest(1, 1)}
        << QStringList{"88888888888…",  "+123\u00a0456", "88888888888…",  "88888888888…",
                       "▸ 99\u00a0999", "+4\u00a0000",   "+654\u00a0321", "2. strom"};
    // A slot for one missing node has no text; a slot for several says how many. The boxes of both
    // trees come before the two captions.
    QTest::newRow("missing slots")
        << "en_GB" << PictureContent{Lacking(1), Lacking(12)}
        << QStringList{"1", "2", "3", "", "1", "2", "3", "12 missing", "Tree 1", "Tree 2"};
}

void PictureTest::foldsAndMarkersSayWhatTheyHold()
{
    QFETCH(QString, locale);
    QFETCH(PictureContent, content);
    QFETCH(QStringList, texts);
    // The language has to be in place before the layout, which is where the texts are made.
    InstallTranslations("stromy", locale.toStdString());
    const PictureLayout layout = LayOutPicture(content, PictureFont(), 1.0);
    // Put back before the comparison, because QCOMPARE leaves the function on failure and the
    // language would then carry over into later rows and tests.
    InstallTranslations("stromy", "C");
    QStringList shown;
    for (const LaidOutBox& box : layout.boxes) {
        shown.append(box.text);
    }
    for (const LaidOutText& text : layout.texts) {
        shown.append(text.text);
    }
    QCOMPARE(shown, texts);
}

// "1. strom" left of "2. strom", each over its tree, the dashed line between them.
void PictureTest::treesStandSideBySide()
{
    const PictureLayout layout =
        LayOutPicture(Both(SmallExchange("3"), SmallExchange("2")), PictureFont(), 1.0);
    QCOMPARE(layout.texts.size(), std::size_t{2});
    const QRect first = layout.texts[0].rect;
    const QRect second = layout.texts[1].rect;
    QCOMPARE(layout.dashed.size(), std::size_t{1});
    const int between = layout.dashed.front().x1();
    QVERIFY(first.right() < between && between < second.left());
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        // The layout lists the boxes of tree 1 first, and SmallExchange has three of them, so
        // indices 0 to 2 must lie left of the line and the rest right of it.
        const bool inFirst = i < 3;
        QVERIFY((layout.boxes[i].rect.right() < between) == inFirst);
        QVERIFY(layout.boxes[i].rect.top() > first.bottom());
    }
    QCOMPARE(layout.dashed.front().y2(), layout.size.height() - 7);
}

void PictureTest::partnersStandOnOneRow_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("partners"); // texts of boxes that both trees draw
    QTest::addColumn<QString>("besideSlot");   // the box of tree 2 beside tree 1's missing slot
    QTest::addColumn<double>("scale");
    // Each node is written in preorder as its label and its number of children, so " 7 0" is a
    // leaf 7, and "0 20" before the leaves makes a root 0 with twenty of them.
    std::string leaves;
    for (int k = 1; k <= 20; ++k) {
        leaves += " " + std::to_string(k) + " 0";
    }
    for (const double scale : {1.0, 2.0}) {
        const QString at = scale == 1.0 ? ", scale 1" : ", scale 2";
        // Of the 3000 nodes that both chains share, 2 are drawn above the fold and 4 below it,
        // which leaves 2994 folded. The text is Czech although this test installs no translation:
        // that is the language of the texts in the "C" locale.
        QTest::newRow(qPrintable("a leaf more at the bottom of a long chain" + at))
            << QString::fromStdString(ChainText(3000))
            << QString::fromStdString(ChainText(3000, true))
            << QStringList{"1", "2", "⋯ 2\u00a0994 uzlů", "2997", "2998", "2999", "3000"} << "3001"
            << scale;
        // Six leaves stay beside the one that was added, 15 to 20, so 14 of the twenty are folded.
        // Tree 1 has a slot where tree 2 draws "21".
        QTest::newRow(qPrintable("a leaf more among many siblings" + at))
            << QString::fromStdString("0 20" + leaves)
            << QString::fromStdString("0 21" + leaves + " 21 0")
            << QStringList{"+14", "15", "16", "17", "18", "19", "20"} << "21" << scale;
        // Tree 2 lacks the 10. Three leaves stay on each side of it, with 6 folded before them and
        // 8 after, and with the 10 itself that makes 21. The slot is in tree 2 here, so besideSlot
        // is empty: the test looks for slots in tree 1 only.
        QTest::newRow(qPrintable("a leaf fewer among many siblings" + at))
            << QString::fromStdString("0 21 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0 10 0 11 0 12 0"
                                      " 13 0 14 0 15 0 16 0 17 0 18 0 19 0 20 0 21 0")
            << QString::fromStdString("0 20 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0 11 0 12 0"
                                      " 13 0 14 0 15 0 16 0 17 0 18 0 19 0 20 0 21 0")
            << QStringList{"+6", "7", "8", "9", "11", "12", "13", "+8"} << "" << scale;
        QTest::newRow(qPrintable("a record drawn with one of its members" + at))
            << "1 6 2 0 3 0 4 1 5 0 6 0 7 0 8 0"
            << "1 6 2 0 3 0 4 1 9 0 6 0 7 0 8 0" << QStringList{"1", "4", "+5"} << "" << scale;
        // The root's children are 2, 3, 5, 6, 7 and 9. Only 3 and 7 hold a difference and are
        // drawn; the other four share a single fold "+4", although they do not stand next to each
        // other.
        QTest::newRow(qPrintable("a record drawn with two of its six members" + at))
            << "1 6 2 0 3 1 4 0 5 0 6 0 7 1 8 0 9 0"
            << "1 6 2 0 3 1 40 0 5 0 6 0 7 1 80 0 9 0" << QStringList{"1", "3", "7", "+4"} << ""
            << scale;
    }
}

// The boxes that both trees draw stand on one row, each level as tall in both, and a node that
// one tree lacks leaves a slot on its row: gathered from the answer, laid out at the scale.
void PictureTest::partnersStandOnOneRow()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, partners);
    QFETCH(QString, besideSlot);
    QFETCH(double, scale);
    const std::string firstText = first.toStdString();
    const std::string secondText = second.toStdString();
    const Answer answer = RunComparisonWithPlaces(firstText, secondText);
    const PictureLayout layout = LayOutPicture(
        PictureContentOf(answer.places.excerpt, firstText, secondText), PictureFont(), scale);
    // The dashed line is there only when both trees are drawn, which holds for every row of this
    // test. Its x tells which tree a box belongs to, since the boxes themselves do not say.
    const int between = layout.dashed.front().x1();
    // The box of `text` in the tree left of the line, or right of it.
    const auto find = [&](const QString& text, bool left) -> const LaidOutBox* {
        for (const LaidOutBox& box : layout.boxes) {
            if (box.text == text && (box.rect.right() < between) == left) {
                return &box;
            }
        }
        return nullptr;
    };
    for (const QString& text : partners) {
        const LaidOutBox* inFirst = find(text, true);
        const LaidOutBox* inSecond = find(text, false);
        QVERIFY2(inFirst != nullptr && inSecond != nullptr, qPrintable(text));
        // Only the tops are compared. The trees may differ in width and in the text around a
        // partner, so its horizontal place has no counterpart.
        QVERIFY2(inFirst->rect.top() == inSecond->rect.top(), qPrintable(text));
    }
    if (!besideSlot.isEmpty()) {
        const LaidOutBox* slot = nullptr;
        for (const LaidOutBox& box : layout.boxes) {
            // The slot is found by its look, because a slot for one node has no text to search
            // for.
            if (box.look == BoxLook::Missing && box.rect.right() < between) {
                slot = &box;
            }
        }
        const LaidOutBox* partner = find(besideSlot, false);
        QVERIFY(slot != nullptr && partner != nullptr);
        QCOMPARE(slot->rect.top(), partner->rect.top());
    }
}

void PictureTest::marksUnderABoxMoveNoRowInOneTreeAlone_data()
{
    QTest::addColumn<PictureContent>("content");
    QTest::addColumn<double>("scale");
    // The place 3's children; its sibling 2 has children not drawn in tree 1 only, or a height.
    const auto tree = [](bool marked, bool height) {
        // "2" is box 1 and "3" is box 2, so "4" hangs under "3", one level below the marked box. A
        // marker or a height under "2" needs room above the row of "4"; if each tree spaced its
        // levels by its own content, "4" would sink in the marked tree alone.
        TreeBuilder built;
        built.Node(kNoParent, "1", 2).Node(0, "2", marked ? 3 : 0);
        if (height) {
            built.Height(2);
        }
        return built.Place(0, "3", 1).Node(2, "4").Done();
    };
    for (const double scale : {1.0, 2.0}) {
        const QString at = scale == 1.0 ? ", scale 1" : ", scale 2";
        QTest::newRow(qPrintable("a fold marker in tree 1 only" + at))
            << Both(tree(true, false), tree(false, false)) << scale;
        QTest::newRow(qPrintable("a fold marker in tree 2 only" + at))
            << Both(tree(false, false), tree(true, false)) << scale;
        QTest::newRow(qPrintable("a height in tree 1 only" + at))
            << Both(tree(false, true), tree(false, false)) << scale;
    }
}

void PictureTest::marksUnderABoxMoveNoRowInOneTreeAlone()
{
    QFETCH(PictureContent, content);
    QFETCH(double, scale);
    const PictureLayout layout = LayOutPicture(content, PictureFont(), scale);
    QList<int> tops; // of the boxes "4", tree 1's first
    for (const LaidOutBox& box : layout.boxes) {
        if (box.text == "4") {
            tops.append(box.rect.top());
        }
    }
    // One from each tree. Without this check a missing box would make the index below run past the
    // end of the list.
    QCOMPARE(tops.size(), 2);
    QCOMPARE(tops[0], tops[1]);
}

void PictureTest::placeIsOutlinedBoldContextPlain_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("place");
    QTest::newRow("Place: its tint, outlined bold in its line's colour") << "2" << true;
    QTest::newRow("Context: its tint, outlined thin in its line's colour") << "9" << false;
}

// A pixel just inside the outline, and one inside the box off its text.
void PictureTest::placeIsOutlinedBoldContextPlain()
{
    QFETCH(QString, label);
    QFETCH(bool, place);
    const PictureTree tree = TreeBuilder()
                                 .Node(kNoParent, "1", 2)
                                 .Place(0, "2")
                                 .Node(0, "9")
                                 .Tint(MarkRole::Context)
                                 .Done();
    const PictureLayout layout = LayOutPicture({tree, std::nullopt}, PictureFont(), 1.0);
    QPalette palette;
    // Fixed colours keep the result independent of the desktop's theme. MarkBackground and
    // MarkOutline get the same palette below, so the test compares against the colours they derive
    // and holds no colour values itself.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    QImage image(layout.size, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is read, as its destructor finishes
        // the painting.
        QPainter painter(&image);
        PaintPicture(painter, layout, palette);
    }
    const LaidOutBox* box = BoxWithText(layout, label);
    QVERIFY(box != nullptr);
    const int middle = box->rect.center().y();
    // At scale 1 the outermost column has the outline's colour for both roles. One pixel further
    // in, a Place still shows its outline and a Context already its background, so the bold
    // outline is at least two pixels wide and the thin one exactly one. Three pixels in is
    // background for both, still left of the text.
    const QColor outline = image.pixelColor(box->rect.left() + 1, middle);
    const QColor inside = image.pixelColor(box->rect.left() + 3, middle);
    const TextMarkRole role = place ? TextMarkRole::Place : TextMarkRole::Context;
    QCOMPARE(inside, MarkBackground(palette, role));
    QCOMPARE(outline, place ? MarkOutline(palette, role) : MarkBackground(palette, role));
    QCOMPARE(image.pixelColor(box->rect.left(), middle), MarkOutline(palette, role));
}

void PictureTest::noExcerptNoPicture()
{
    // With neither tree in the excerpt the result is null, so callers have to check it before use.
    // One tree is enough for a picture, and it may be the second.
    QVERIFY(AnswerPicture({}, "5 0", "5 0") == nullptr);
    AnswerExcerpt one;
    one.second = TreeExcerpt{{LabelBox(kNoParent, {0, 1})}};
    QVERIFY(AnswerPicture(one, "", "5 1") != nullptr);
}

// Supplies main with the Qt application object that fonts need. The moc file has to be included
// after the class, because a Q_OBJECT class defined in a source file has its generated code
// compiled here.
QTEST_MAIN(PictureTest)
#include "picture_test.moc"
