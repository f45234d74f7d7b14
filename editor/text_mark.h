#pragma once

// Marks: ranges of a line editor's text shown with a tint of their own behind the glyphs (not
// the selection: drawn with or without the focus, in a colour apart from the selection's).
// They say where something the program found lies in the text.

#include <cstddef>
#include <cstdint>

#include <QColor>

class QPalette;

enum class TextMarkRole : std::uint8_t {
    Place,   // the place an answer names: the stronger tint, a solid line under it
    Context, // a place beside it (a child, the first change): the lighter tint, dashed
};

// The bytes [begin, end) of the UTF-8 text, on character boundaries.
struct TextMark {
    std::size_t begin;
    std::size_t end;
    TextMarkRole role = TextMarkRole::Place;
};

// The opaque background a mark of `role` is drawn with on `palette`'s base colour: an amber
// tint mixed into the base, told apart from the base and from the other role's tint by its
// lightness (CIE L*), not by hue alone, so that people who do not see hue differences tell
// them apart too. The Context tint lies 8 L* below a light base (14 above a dark one), the
// Place tint 22 below (30 above); either stops where the palette's text over it would fall
// below a contrast of 4.5:1 (WCAG relative luminance). A palette is dark when its text is
// lighter than its base.
QColor MarkBackground(const QPalette& palette, TextMarkRole role);

// The colour of the line (an underline in the field, a box's outline in a drawing) that lets a
// mark of `role` be found at a glance beside its tint: a deep amber on a light base, a bright
// one on a dark base. The Place mark's, drawn solid and bold, stands out from a white base by
// a contrast of 5.3:1 and from a black one by 13:1; the Context mark's, drawn dashed or plain,
// is lighter, 3.2:1 from the base, still above the 3:1 that WCAG's non-text contrast asks for.
QColor MarkOutline(const QPalette& palette, TextMarkRole role);
