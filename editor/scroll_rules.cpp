/*
 * Settles the offset by feeding each rule's result back in until it repeats, then adjusts once for
 * a mark at the cursor.
 */
#include "editor/scroll_rules.h"

#include <algorithm>

namespace {

// The first of QLineEdit's rules that applies, from the view at `offset`.
qreal OneRule(const ScrollMeasures& m, qreal offset)
{
    if (m.whole && m.textWidth <= m.lineWidth) {
        // Negative when right to left: text 60 wide in a line of 100 gives -39, which pushes it
        // rightwards.
        return m.rightToLeft ? m.textWidth - m.lineWidth + 1 : 0;
    }
    if (m.cursorX - offset >= m.lineWidth) {
        return m.cursorX - m.lineWidth + 1;
    }
    if (m.cursorX - offset < 0 && (offset < m.textWidth || !m.whole)) {
        return m.cursorX;
    }
    if (m.reachesEnd && m.textWidth - offset < m.lineWidth) {
        return m.textWidth - m.lineWidth + 1;
    }
    return std::max<qreal>(0, offset);
}

} // namespace

qreal ScrolledOffset(const ScrollMeasures& measures)
{
    qreal offset = measures.offset;
    for (int round = 0; round < 4; ++round) {
        const qreal before = offset;
        offset = OneRule(measures, offset);
        // A slice 60 wide that reaches the end would get -39 too; clamping before the comparison
        // lets it rest at 0.
        if (!measures.whole) {
            offset = std::max<qreal>(0, offset);
        }
        if (offset == before) {
            break;
        }
    }
    if (measures.markEndX && *measures.markEndX - offset >= measures.lineWidth) {
        // A mark wider than the line stops at cursorX, so the cursor stays at the left edge.
        offset = std::min(measures.cursorX, *measures.markEndX - measures.lineWidth + 1);
    }
    return offset;
}
