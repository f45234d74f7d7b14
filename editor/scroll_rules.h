#pragma once

// QLineEdit's rules for scrolling a line of text, as a pure function of what the view measures:
// where the view comes to rest (its offset: the pixels of the laid-out text left of the
// visible line) once the cursor is in view. The view (editor/line_editor_view.cpp) lays the
// text out, measures it, and applies the offset.

#include <optional>

#include <QtGlobal>

// All in pixels of the layout, from the start of the laid-out text; the caller rounds the
// cursor's and the mark's x to whole pixels, as QLineEdit scrolls.
struct ScrollMeasures {
    qreal lineWidth = 0; // the visible line
    // The text before the cursor, and of a preedit shown at the cursor the part before the
    // preedit's own cursor: the cursor's x.
    qreal cursorX = 0;
    // The laid-out text with the preedit, rounded, and one pixel for the cursor after its end.
    qreal textWidth = 0;
    // The whole text is laid out; otherwise a slice from the view's anchor, with text before
    // it, which the view never scrolls left of.
    bool whole = true;
    bool reachesEnd = true;   // the layout holds the end of the text (a whole text always does)
    bool rightToLeft = false; // a whole text whose direction is right to left
    // Where a mark that starts at the cursor ends, when one does.
    std::optional<qreal> markEndX;
    qreal offset = 0; // where the view was
};

// Where the view rests. QLineEdit applies one rule at each paint, in order, the first that
// applies: a whole text that fits is aligned to the side its direction starts from; a cursor
// at or past the right edge comes in at the right edge; a cursor left of the left edge comes
// in at the left edge (for a whole text only while the view starts inside it); the end of the
// text short of the right edge goes to the right edge; otherwise the view stays, never left of
// the text's start. One rule's result can call for another (bringing the cursor in can leave
// the end short of the edge), so the rules run until they rest, at most four rounds: the view
// a person sees once the cursor has blinked. Then a mark that starts at the cursor is shown as
// far as it fits, the cursor kept in view. A slice never scrolls left of its start.
qreal ScrolledOffset(const ScrollMeasures& measures);
