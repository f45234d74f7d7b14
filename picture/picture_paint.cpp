// Outlines are drawn inside their boxes, on the centres of the pixels they cover, so that they
// stay crisp and no box's outline reaches into its neighbour's.

#include "picture/picture_paint.h"

#include "editor/text_mark.h"

#include <QPainter>
#include <QPalette>

namespace {

// Moves each side in by half the pen, so a stroke centred on the result ends exactly at the rect's
// edge. For a box 10 wide at x 0, pen 1 gives 0.5 to 9.5 and inks pixels 0 and 9; pen 2 gives 1 to
// 9 and inks 0, 1, 8 and 9.
QRectF Inside(const QRect& rect, int pen)
{
    const double half = pen / 2.0;
    return QRectF(rect).adjusted(half, half, -half, -half);
}

void PaintBox(QPainter& painter, const PictureLayout& layout, const LaidOutBox& box,
              const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Text);
    QColor fill = palette.color(QPalette::Base);
    QColor outline = text;
    int width = layout.thinPen;
    Qt::PenStyle style = Qt::SolidLine;
    double corner = layout.corner;
    // The values set above are the Plain look; a case changes only what differs from it.
    switch (box.look) {
    case BoxLook::Plain:
        break;
    case BoxLook::Place:
        fill = MarkBackground(palette, TextMarkRole::Place);
        outline = MarkOutline(palette, TextMarkRole::Place);
        width = layout.boldPen;
        break;
    case BoxLook::Context:
        fill = MarkBackground(palette, TextMarkRole::Context);
        outline = MarkOutline(palette, TextMarkRole::Context);
        break;
    case BoxLook::Fold:
        fill = palette.color(QPalette::Window);
        break;
    case BoxLook::Missing:
        style = Qt::DashLine;
        break;
    case BoxLook::ChildFold:
        fill = palette.color(QPalette::Window);
        // A radius of half the height turns the short ends into half circles.
        corner = box.rect.height() / 2.0;
        break;
    }
    QPen pen(outline, width, style);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRoundedRect(Inside(box.rect, width), corner, corner);
    if (!box.text.isEmpty()) {
        // The outline's pen may have a mark's colour, and drawText takes its colour from the pen.
        painter.setPen(text);
        painter.drawText(box.rect, Qt::AlignCenter, box.text);
    }
}

} // namespace

void PaintPicture(QPainter& painter, const PictureLayout& layout, const QPalette& palette)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), layout.size), palette.color(QPalette::Base));
    const QColor text = palette.color(QPalette::Text);

    // Lines have whole-number coordinates, so smoothing would blur a one-pixel line over two rows.
    // They go before the boxes, whose fill then covers whatever runs beneath.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(text, layout.thinPen, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(layout.lines.data(), static_cast<int>(layout.lines.size()));
    painter.setPen(QPen(palette.color(QPalette::Mid), layout.thinPen, Qt::DashLine, Qt::FlatCap));
    painter.drawLines(layout.dashed.data(), static_cast<int>(layout.dashed.size()));

    painter.setRenderHint(QPainter::Antialiasing, true);
    // PaintBox sets no font and relies on this one.
    painter.setFont(layout.font);
    for (const LaidOutBox& box : layout.boxes) {
        PaintBox(painter, layout, box, palette);
    }
    // Needed again: a last box without text leaves its outline's pen set.
    painter.setPen(text);
    for (const LaidOutText& shown : layout.texts) {
        painter.setFont(shown.role == TextRole::Caption ? layout.captionFont : layout.font);
        painter.drawText(shown.rect, Qt::AlignCenter, shown.text);
    }
    painter.restore();
}
