#pragma once

// Marks: ranges of a line editor's text shown with a tint of their own behind the glyphs (not
// the selection: drawn with or without the focus, in a colour apart from the selection's).
// They say where something the program found lies in the text.

#include <cstddef>
#include <cstdint>

#include <QColor>

class QPalette;

enum class TextMarkRole : std::uint8_t {
    Place,   // the place an answer names: the stronger tint
    Context, // a place beside it (a child, the first change): the lighter tint
};

// The bytes [begin, end) of the UTF-8 text, on character boundaries.
struct TextMark {
    std::size_t begin;
    std::size_t end;
    TextMarkRole role = TextMarkRole::Place;
};

// The opaque background a mark of `role` is drawn with on `palette`'s base colour: an amber
// tint mixed into the base, weaker on a dark base, so that the palette's text colour stays
// readable on it in light and dark palettes alike.
QColor MarkBackground(const QPalette& palette, TextMarkRole role);
