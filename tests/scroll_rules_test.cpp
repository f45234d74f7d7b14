// The scrolling rules of the line editor's view, one row for each rule and for the ways they
// follow one another: a line 100 pixels wide over a text laid out whole or in a slice.

#include "editor/scroll_rules.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

// Fields from whole on have defaults, so a short row means a whole left-to-right text that reaches
// its end and carries no mark; a row that sets a later field must write out those before it.
struct ScrollRow {
    const char* name;
    qreal cursorX;
    qreal textWidth;
    qreal offset; // before
    qreal rests;  // the offset after
    bool whole = true;
    bool reachesEnd = true;
    bool rightToLeft = false;
    // With the cursor at 300, a mark ending at 350 gives 350 - 99 = 251; one ending at 600 would
    // give 501, past the cursor, so the offset stops at 300.
    std::optional<qreal> markEndX = std::nullopt;
};

// The last pixel in view is offset + 99, so x comes in at the right edge when the offset is x -
// 99: a cursor at 250 gives 151, the end of a text 300 wide gives 201, and a right-to-left text 60
// wide gives -39.
constexpr qreal kLine = 100;

const ScrollRow kRows[] = {
    {"a whole text that fits starts at the left edge", 30, 60, 15, 0},
    {"a whole right-to-left text that fits ends at the right edge", 30, 60, 0, -39, true, true,
     true},
    {"a cursor past the right edge comes in at the right edge", 250, 500, 0, 151},
    {"a cursor on the right edge comes in by a pixel", 100, 500, 0, 1},
    {"a cursor left of the left edge comes in at the left edge", 120, 500, 200, 120},
    {"a cursor in view leaves the view where it is", 150, 500, 100, 100},
    {"the end of the text short of the right edge goes to the right edge", 250, 300, 220, 201},
    {"a view past the end of a whole text goes back to the end, not to the cursor", 250, 300, 400,
     201},
    {"a slice follows the cursor left from anywhere", 250, 300, 400, 250, false, false},
    {"a slice short of the end of the text stays where it is", 250, 300, 220, 220, false, false},
    {"a whole text is never viewed left of its start", 50, 500, -20, 0},
    {"a slice is never viewed left of its start", 40, 50, 10, 0, false, true},
    {"the cursor brought in at the left edge, then the end to the right edge", 280, 301, 290, 202},
    {"a mark at the cursor shown as far as it fits", 300, 1000, 201, 251, true, true, false, 350},
    {"a mark wider than the line keeps the cursor at the left edge", 300, 1000, 201, 300, true,
     true, false, 600},
    {"a mark in view leaves the view where it is", 300, 1000, 250, 250, true, true, false, 340},
};

TEST(ScrollRules, EachRuleAsQLineEditAppliesIt)
{
    // A failed EXPECT_EQ does not end the loop, so the trace is what tells which row it was.
    for (const ScrollRow& row : kRows) {
        SCOPED_TRACE(row.name);
        ScrollMeasures measures;
        measures.lineWidth = kLine;
        measures.cursorX = row.cursorX;
        measures.textWidth = row.textWidth;
        measures.whole = row.whole;
        measures.reachesEnd = row.reachesEnd;
        measures.rightToLeft = row.rightToLeft;
        measures.markEndX = row.markEndX;
        measures.offset = row.offset;
        EXPECT_EQ(ScrolledOffset(measures), row.rests);
    }
}

} // namespace
