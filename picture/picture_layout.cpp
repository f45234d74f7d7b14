// The layout works in whole device pixels. Each tree's boxes come in preorder, a parent before
// its children, so one pass from the last box to the first packs each subtree from its
// children's (a tidy tree: each child's subtree as close beside the one before it as their
// levels allow, so that a wide row of children may reach under its parent's childless
// neighbours; the parent centred over its first and last child), and one pass from the first
// places every box from its parent's centre. A subtree's contour holds its reach on each of its
// levels, at most one entry per level of the excerpt: no recursion, O(boxes * levels). A box with
// what it carries under it (its height, its fold marker) is a block; a level is as tall as its
// tallest block in either tree, so that a row of one tree stands beside the same row of the
// other, and the lines from a parent to its children run through the gap below its level: down
// from the parent, across over the children, down into each.
//
// Sizes are those of a picture at scale 1, in device-independent pixels, multiplied by the
// scale and rounded; the font is sized in pixels at the scale, so that texts are measured as
// they will be drawn.

#include "picture/picture_layout.h"

#include "editor/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>

namespace {

constexpr qsizetype kLongestLabel = 12;
constexpr std::size_t kMostBytesPerCharacter = 4;

// The picture's measures at scale 1, in device-independent pixels.
constexpr double kMargin = 6;
constexpr double kPaddingX = 5;
constexpr double kPaddingY = 2;
constexpr double kSiblingGap = 8;
constexpr double kLevelGap = 16;
constexpr double kTreeGap = 28;
constexpr double kCaptionGap = 6;
constexpr double kMarkerStub = 4;
constexpr double kCorner = 2;

int Scaled(double length, double scale)
{
    return std::max(1, static_cast<int>(std::lround(length * scale)));
}

// A count, grouped as the picture's language groups digits, whatever the system's locale.
QString Number(std::size_t value)
{
    //: The locale whose digit grouping the picture uses, named as QLocale names it.
    const QLocale language(QCoreApplication::translate("TreePicture", "cs_CZ"));
    return language.toString(static_cast<qulonglong>(value));
}

// What the layout needs of one box before it is placed.
struct Block {
    QSize box;     // the box itself
    int width = 0; // the box and what it carries under it
    int height = 0;
    QString text;
    BoxLook look = BoxLook::Plain;
    QString heightText; // under the box, empty for none
    QString marker;     // the fold marker's text, empty for none
    QSize markerBox;
};

// A subtree's reach on one of its levels, from its root's centre: [left, right).
struct Extent {
    int left;
    int right;
};
using Contour = std::vector<Extent>; // from the subtree's root's level down

class TreeLayout {
public:
    TreeLayout(const PictureTree& tree, const QFontMetrics& metrics, double scale)
        : tree_(tree), metrics_(metrics), scale_(scale)
    {
        const std::size_t count = tree.boxes.size();
        blocks_.resize(count);
        level_.assign(count, 0);
        children_.assign(count, {});
        contour_.assign(count, {});
        offset_.assign(count, 0);
        centre_.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t parent = tree.boxes[i].parent;
            // A parent comes before its children; a box that names none (or a later one) starts
            // a tree of its own beside the others.
            if (parent < i) {
                level_[i] = level_[parent] + 1;
                children_[parent].push_back(i);
            } else {
                roots_.push_back(i);
            }
            blocks_[i] = MakeBlock(i);
        }
        // Children before their parents: each subtree is packed from its children's.
        for (std::size_t i = count; i-- > 0;) {
            const int width = blocks_[i].width;
            Contour& contour = contour_[i];
            contour.push_back({-width / 2, width - width / 2});
            if (children_[i].empty()) {
                continue;
            }
            std::vector<int> offsets;
            const Contour below = Pack(children_[i], offsets);
            const int centre = (offsets.front() + offsets.back()) / 2;
            for (std::size_t k = 0; k < children_[i].size(); ++k) {
                offset_[children_[i][k]] = offsets[k] - centre;
            }
            for (const Extent& extent : below) {
                contour.push_back({extent.left - centre, extent.right - centre});
            }
        }
        if (!roots_.empty()) {
            std::vector<int> offsets;
            const Contour whole = Pack(roots_, offsets);
            int left = 0;
            int right = 0;
            for (const Extent& extent : whole) {
                left = std::min(left, extent.left);
                right = std::max(right, extent.right);
            }
            width_ = right - left;
            for (std::size_t k = 0; k < roots_.size(); ++k) {
                offset_[roots_[k]] = offsets[k] - left;
            }
        }
    }

    // Each level's height, the tallest block on it.
    std::vector<int> LevelHeights() const
    {
        std::vector<int> heights;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            if (level_[i] >= heights.size()) {
                heights.resize(level_[i] + 1, 0);
            }
            heights[level_[i]] = std::max(heights[level_[i]], blocks_[i].height);
        }
        return heights;
    }

    // Lays the levels out `heights` high (at least as high as LevelHeights), one below another.
    void SetLevelHeights(const std::vector<int>& heights)
    {
        levelHeight_.assign(heights.begin(),
                            heights.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(heights.size(), LevelHeights().size())));
        levelTop_.assign(levelHeight_.size(), 0);
        for (std::size_t level = 1; level < levelHeight_.size(); ++level) {
            levelTop_[level] =
                levelTop_[level - 1] + levelHeight_[level - 1] + Scaled(kLevelGap, scale_);
        }
    }

    // Before SetLevelHeights, none.
    QSize Size() const
    {
        return {width_, levelTop_.empty() ? 0 : levelTop_.back() + levelHeight_.back()};
    }

    // Adds the boxes, lines and texts with the tree's top left at `origin`.
    void Place(QPoint origin, PictureLayout& layout)
    {
        std::vector<QRect> placed(blocks_.size());
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const std::size_t parent = tree_.boxes[i].parent;
            centre_[i] = (parent < i ? centre_[parent] : origin.x()) + offset_[i];
            const Block& block = blocks_[i];
            const int centre = centre_[i];
            const int top = origin.y() + levelTop_[level_[i]];
            const QRect box(centre - block.box.width() / 2, top, block.box.width(),
                            block.box.height());
            placed[i] = box;
            layout.boxes.push_back({box, block.text, block.look});
            int below = box.bottom() + 1;
            if (!block.heightText.isEmpty()) {
                const int width = metrics_.horizontalAdvance(block.heightText);
                const QRect text(centre - width / 2, below, width, metrics_.height());
                layout.texts.push_back({text, block.heightText, TextRole::Height});
                below = text.bottom() + 1;
            }
            if (!block.marker.isEmpty()) {
                const int stub = Scaled(kMarkerStub, scale_);
                layout.lines.push_back({QPoint(centre, below), QPoint(centre, below + stub - 1)});
                const QRect marker(QPoint(centre - block.markerBox.width() / 2, below + stub),
                                   block.markerBox);
                layout.boxes.push_back({marker, block.marker, BoxLook::ChildFold});
            }
        }
        AddLines(origin, placed, layout);
    }

private:
    int Gap() const { return Scaled(kSiblingGap, scale_); }

    // Puts the subtrees of `nodes` side by side, each as far left as its levels allow beside
    // those before it: `offsets` gets each one's centre from the first's; the contour of all.
    Contour Pack(const std::vector<std::size_t>& nodes, std::vector<int>& offsets) const
    {
        Contour merged = contour_[nodes.front()];
        offsets.assign(nodes.size(), 0);
        for (std::size_t k = 1; k < nodes.size(); ++k) {
            const Contour& next = contour_[nodes[k]];
            int shift = merged.front().right + Gap() - next.front().left;
            for (std::size_t level = 1; level < std::min(merged.size(), next.size()); ++level) {
                shift = std::max(shift, merged[level].right + Gap() - next[level].left);
            }
            offsets[k] = shift;
            for (std::size_t level = 0; level < next.size(); ++level) {
                const Extent moved{next[level].left + shift, next[level].right + shift};
                if (level < merged.size()) {
                    merged[level].left = std::min(merged[level].left, moved.left);
                    merged[level].right = std::max(merged[level].right, moved.right);
                } else {
                    merged.push_back(moved);
                }
            }
        }
        return merged;
    }

    Block MakeBlock(std::size_t index) const
    {
        const ExcerptBox& box = tree_.boxes[index];
        Block block;
        switch (box.kind) {
        case ExcerptBoxKind::Node:
            block.text = index < tree_.labels.size() ? tree_.labels[index] : QString();
            block.look = !box.tint.has_value()          ? BoxLook::Plain
                         : *box.tint == MarkRole::Place ? BoxLook::Place
                                                        : BoxLook::Context;
            if (box.height.has_value()) {
                block.heightText =
                    QCoreApplication::translate("TreePicture", "výška %1").arg(Number(*box.height));
            }
            if (!box.childrenDrawn && box.childCount > 0) {
                block.marker = QStringLiteral("▸ ") + Number(box.childCount);
            }
            break;
        case ExcerptBoxKind::FoldedPath: {
            const char* const folded = box.folded >= 2 && box.folded <= 4
                                           ? QT_TRANSLATE_NOOP("TreePicture", "⋯ %1 uzly")
                                           : QT_TRANSLATE_NOOP("TreePicture", "⋯ %1 uzlů");
            block.text = QCoreApplication::translate("TreePicture", folded).arg(Number(box.folded));
            block.look = BoxLook::Fold;
            break;
        }
        case ExcerptBoxKind::FoldedSiblings:
            block.text = QStringLiteral("+") + Number(box.folded);
            block.look = BoxLook::Fold;
            break;
        case ExcerptBoxKind::MissingSlot:
            if (box.folded > 1) {
                block.text =
                    QCoreApplication::translate("TreePicture", "chybí %1").arg(Number(box.folded));
            }
            block.look = BoxLook::Missing;
            break;
        }
        const int lineHeight = metrics_.height();
        const int boxHeight = lineHeight + 2 * Scaled(kPaddingY, scale_);
        const int padding = Scaled(kPaddingX, scale_);
        // A slot is as wide as a short label; a box never narrower than it is tall.
        const QString widthOf = block.look == BoxLook::Missing && block.text.isEmpty()
                                    ? QStringLiteral("000")
                                    : block.text;
        const int boxWidth = std::max(boxHeight, metrics_.horizontalAdvance(widthOf) + 2 * padding);
        block.box = QSize(boxWidth, boxHeight);
        block.width = boxWidth;
        block.height = boxHeight;
        if (!block.heightText.isEmpty()) {
            block.width = std::max(block.width, metrics_.horizontalAdvance(block.heightText));
            block.height += lineHeight;
        }
        if (!block.marker.isEmpty()) {
            block.markerBox = QSize(metrics_.horizontalAdvance(block.marker) + 2 * padding,
                                    lineHeight + Scaled(2, scale_));
            block.width = std::max(block.width, block.markerBox.width());
            block.height += Scaled(kMarkerStub, scale_) + block.markerBox.height();
        }
        return block;
    }

    void AddLines(QPoint origin, const std::vector<QRect>& placed, PictureLayout& layout) const
    {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            if (children_[i].empty()) {
                continue;
            }
            const QRect& parent = placed[i];
            const int from = parent.top() + blocks_[i].height;
            const int bus = origin.y() + levelTop_[level_[i] + 1] - Scaled(kLevelGap, scale_) / 2;
            const int x = centre_[i];
            int leftmost = x;
            int rightmost = x;
            for (std::size_t child : children_[i]) {
                const QRect& box = placed[child];
                const int childX = centre_[child];
                leftmost = std::min(leftmost, childX);
                rightmost = std::max(rightmost, childX);
                layout.lines.push_back({QPoint(childX, bus), QPoint(childX, box.top() - 1)});
            }
            layout.lines.push_back({QPoint(x, from), QPoint(x, bus)});
            if (leftmost < rightmost) {
                layout.lines.push_back({QPoint(leftmost, bus), QPoint(rightmost, bus)});
            }
        }
    }

    const PictureTree& tree_;
    const QFontMetrics& metrics_;
    double scale_;
    std::vector<Block> blocks_;
    std::vector<std::size_t> level_;
    std::vector<std::vector<std::size_t>> children_;
    std::vector<std::size_t> roots_;
    std::vector<Contour> contour_;
    std::vector<int> offset_; // a box's centre from its parent's; a root's from the tree's left
    std::vector<int> centre_;
    std::vector<int> levelHeight_;
    std::vector<int> levelTop_;
    int width_ = 0;
};

QFont FontAt(const QFont& font, double scale)
{
    QFont scaled = font;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
    // Glyphs fitted to whole pixels across the line widen small texts more than large ones
    // (by some 6 % at 12 pixels with the Windows build under Wine), so a picture would not grow
    // with its scale.
    scaled.setHintingPreference(QFont::PreferVerticalHinting);
    return scaled;
}

std::optional<PictureTree> TreeOf(const std::optional<TreeExcerpt>& excerpt, std::string_view text)
{
    if (!excerpt.has_value()) {
        return std::nullopt;
    }
    PictureTree tree;
    tree.boxes = excerpt->boxes;
    tree.labels.reserve(tree.boxes.size());
    for (const ExcerptBox& box : tree.boxes) {
        if (box.kind != ExcerptBoxKind::Node) {
            tree.labels.emplace_back();
            continue;
        }
        const std::size_t begin = std::min(box.label.begin, text.size());
        const std::size_t end = std::clamp(box.label.end, begin, text.size());
        tree.labels.push_back(ShownLabel(text.substr(begin, end - begin)));
    }
    return tree;
}

} // namespace

QString ShownLabel(std::string_view token)
{
    constexpr std::size_t kMostBytes = kLongestLabel * kMostBytesPerCharacter;
    const QString read = FromUtf8(token.substr(0, std::min(token.size(), kMostBytes)));
    const QList<uint> characters = read.toUcs4();
    if (token.size() <= kMostBytes && characters.size() <= kLongestLabel) {
        return read;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.data()),
                             kLongestLabel - 1) +
           QChar(0x2026);
}

PictureContent PictureContentOf(const AnswerExcerpt& excerpt, std::string_view first,
                                std::string_view second)
{
    return {TreeOf(excerpt.first, first), TreeOf(excerpt.second, second)};
}

PictureLayout LayOutPicture(const PictureContent& content, const QFont& font, double scale)
{
    PictureLayout layout;
    layout.scale = scale;
    layout.font = FontAt(font, scale);
    layout.captionFont = layout.font;
    layout.captionFont.setBold(true);
    layout.thinPen = Scaled(1, scale);
    layout.boldPen = std::max(2, Scaled(2, scale));
    layout.corner = Scaled(kCorner, scale);
    const QFontMetrics metrics(layout.font);
    const QFontMetrics captionMetrics(layout.captionFont);
    const int margin = Scaled(kMargin, scale);

    struct Column {
        const PictureTree* tree;
        QString caption;
    };
    std::vector<Column> columns;
    if (content.first.has_value()) {
        columns.push_back(
            {&*content.first, QCoreApplication::translate("TreePicture", "1. strom")});
    }
    if (content.second.has_value()) {
        columns.push_back(
            {&*content.second, QCoreApplication::translate("TreePicture", "2. strom")});
    }
    const int captionHeight = captionMetrics.height();
    const int treeTop = margin + captionHeight + Scaled(kCaptionGap, scale);
    int x = margin;
    int bottom = treeTop;
    std::size_t firstTreeBoxes = 0;
    std::vector<TreeLayout> trees;
    std::vector<int> levelHeights;
    for (const Column& column : columns) {
        trees.emplace_back(*column.tree, metrics, scale);
        const std::vector<int> heights = trees.back().LevelHeights();
        levelHeights.resize(std::max(levelHeights.size(), heights.size()), 0);
        for (std::size_t level = 0; level < heights.size(); ++level) {
            levelHeights[level] = std::max(levelHeights[level], heights[level]);
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        TreeLayout& tree = trees[i];
        tree.SetLevelHeights(levelHeights);
        const QSize size = tree.Size();
        const int captionWidth = captionMetrics.horizontalAdvance(columns[i].caption);
        const int width = std::max(size.width(), captionWidth);
        if (i > 0) {
            const int gap = Scaled(kTreeGap, scale);
            const int between = x - gap / 2;
            layout.dashed.push_back({QPoint(between, margin), QPoint(between, 0)});
        }
        layout.texts.push_back(
            {QRect(x, margin, captionWidth, captionHeight), columns[i].caption, TextRole::Caption});
        tree.Place(QPoint(x + (width - size.width()) / 2, treeTop), layout);
        bottom = std::max(bottom, treeTop + size.height());
        x += width + Scaled(kTreeGap, scale);
        if (i == 0) {
            firstTreeBoxes = layout.boxes.size();
        }
    }
    if (!columns.empty()) {
        x -= Scaled(kTreeGap, scale);
    }
    layout.size = QSize(x + margin, bottom + margin);
    // The line between the trees runs the picture's height.
    for (QLine& line : layout.dashed) {
        line.setP2(QPoint(line.x1(), bottom - 1));
    }

    for (BoxLook wanted : {BoxLook::Place, BoxLook::Context}) {
        for (std::size_t i = 0; i < firstTreeBoxes; ++i) {
            if (layout.boxes[i].look == wanted) {
                layout.kept = layout.kept.united(layout.boxes[i].rect);
            }
        }
        if (!layout.kept.isNull()) {
            break;
        }
    }
    if (layout.kept.isNull()) {
        layout.kept = QRect(QPoint(0, 0), layout.size);
    }
    return layout;
}
