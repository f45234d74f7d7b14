#pragma once

// The picture of an answer's excerpt (explain/excerpt.h) laid out: the trees side by side, "1.
// strom" left of "2. strom", each a column of boxes joined to their parents by lines, with
// every box, line and text placed in device pixels at a scale. Pure: the same content, font,
// scale and translation give the same layout. picture/picture_paint.h paints it.
//
// A box shows a node's label as its text writes it (a token of more than 12 characters cut to
// 11 and "…"), "⋯ N uzlů" ("⋯ N uzly" for 2 to 4) for a folded run of a path, "+N" for folded
// siblings, a dashed empty slot for a missing child ("chybí N" for N of them side by side). Under a
// node go its height, where the excerpt gives one, and a fold marker "▸ N" where it has N children
// not drawn. Counts are written with the digit grouping of the picture's language (the translation
// names its locale), as the hint's sentences write them; the texts are the window's, translated in
// the context "TreePicture".

#include "explain/excerpt.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <QFont>
#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>

// One tree of the picture: the excerpt's boxes with the labels read from its text.
struct PictureTree {
    std::vector<ExcerptBox> boxes;
    std::vector<QString> labels; // per box: a Node's label as shown, empty for the others
};

// What a picture draws; a tree that is not drawn is empty.
struct PictureContent {
    std::optional<PictureTree> first;
    std::optional<PictureTree> second;
};

// The label shown for `token` (UTF-8): the token, or its first 11 characters and "…" where it
// has more than 12. Reads at most the first 48 bytes.
QString ShownLabel(std::string_view token);

// The content of `excerpt`, whose Node labels are spans of `first` (tree 1) and `second` (tree
// 2); a span that reaches past its text is cut at the text's end. Copies at most 48 bytes a
// label: O(boxes), whatever the texts' length.
PictureContent PictureContentOf(const AnswerExcerpt& excerpt, std::string_view first,
                                std::string_view second);

// How a box is drawn.
enum class BoxLook : std::uint8_t {
    Plain,     // a node
    Place,     // a node in the Place tint, outlined bold
    Context,   // a node in the Context tint, outlined as a plain one
    Fold,      // "⋯ N uzlů", "+N"
    Missing,   // a dashed slot, empty or "chybí N"
    ChildFold, // the fold marker "▸ N" under a node, hung from it by a short line
};

struct LaidOutBox {
    QRect rect;
    QString text;
    BoxLook look = BoxLook::Plain;
};

enum class TextRole : std::uint8_t {
    Caption, // "1. strom", "2. strom" above their trees, in the bold font
    Height,  // "výška N" under a node
};

struct LaidOutText {
    QRect rect;
    QString text;
    TextRole role = TextRole::Caption;
};

struct PictureLayout {
    double scale = 1.0;
    QSize size;        // the whole picture, from (0, 0)
    QFont font;        // the boxes' and texts' font, sized for the scale
    QFont captionFont; // the captions' font: the same, bold
    int thinPen = 1;   // lines and outlines
    int boldPen = 2;   // the Place outline, drawn inside its box
    int corner = 2;    // the boxes' corner radius
    std::vector<LaidOutBox> boxes;
    std::vector<QLine> lines;  // from a parent down to its children, and the fold markers'
    std::vector<QLine> dashed; // the line between the two trees
    std::vector<LaidOutText> texts;
    QRect kept; // the Place boxes, else the Context ones, else the whole picture
};

// `content` laid out at `scale` (> 0; device pixels per device-independent pixel) in `font`,
// whose size is meant for scale 1. No two boxes or texts overlap, and all lie within `size`.
// Each tree is laid out as a tidy tree: a parent centred over its children, each subtree packed
// as close beside its left neighbour as their levels allow. The boxes of one level stand on one
// row across both trees, each level as tall as its tallest box with what it carries in either
// tree, so that boxes that the two excerpts draw at the same depth face each other. O(boxes *
// levels) with a text measurement per box; no recursion.
PictureLayout LayOutPicture(const PictureContent& content, const QFont& font, double scale);
