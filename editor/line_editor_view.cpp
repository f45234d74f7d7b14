// The line editor's view: geometry as a QLineEdit's (frame, margins, size hints), scrolling
// by QLineEdit's rules on a slice of the text, and painting. Everything here lays out only the
// slice from the view's anchor that the visible line can show, so its cost does not depend on
// the length of the text; the blinking cursor repaints only its own rectangle.

#include "editor/line_editor.h"
#include "editor/line_editor_state.h"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace line_editor_detail;

QRect LineEditor::lineRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QFontMetrics fm = fontMetrics();
    const int height = fm.height();
    const int top = r.y() + (r.height() - height + 1) / 2;
    return QRect(r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, height);
}

void LineEditor::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

std::size_t LineEditor::sliceEnd() const
{
    const std::size_t n = d_->text.size();
    if (n <= kWholeBytes) {
        return n;
    }
    // Two bytes for each pixel to fill is more than any font needs: no character is narrower
    // than half a pixel per byte of its UTF-8.
    const auto pixels = static_cast<std::size_t>(d_->hscroll + width() + 64);
    return d_->snapForward(std::min(n, d_->viewAnchor + std::max<std::size_t>(256, 2 * pixels)));
}

void LineEditor::updateScroll()
{
    // QLineEdit applies its rules once at every paint, and one rule's result can call for
    // another at the next paint (bringing the cursor into view can leave the text's end short
    // of the right edge); the view a person sees once the cursor has blinked is where the
    // rules come to rest, after at most three rounds.
    State& s = *d_;
    const int lineWidth = lineRect().width();
    const std::size_t n = s.text.size();
    const int preeditCursor = s.preedit.isEmpty() ? 0 : s.preeditCursor; // a preedit takes room
    if (n <= kWholeBytes) {
        // On the whole text, in whole pixels, exactly as QLineEdit.
        const Slice slice(s.text, 0, n);
        QTextLayout layout;
        LayOut(layout, slice.text, font(), layoutDirection(), slice.unitOf(s.cursor), s.preedit);
        const QTextLine line = layout.lineAt(0);
        const int cix = qRound(line.cursorToX(slice.unitOf(s.cursor) + preeditCursor));
        const int widthUsed = qRound(line.naturalTextWidth()) + 1;
        int hscroll = qRound(
            s.viewAnchor == 0 ? s.hscroll : line.cursorToX(slice.unitOf(s.viewAnchor)) + s.hscroll);
        for (int pass = 0; pass < 4; ++pass) {
            const int before = hscroll;
            if (widthUsed <= lineWidth) {
                hscroll = 0;
            } else if (cix - hscroll >= lineWidth) {
                hscroll = cix - lineWidth + 1;
            } else if (cix - hscroll < 0 && hscroll < widthUsed) {
                hscroll = cix;
            } else if (widthUsed - hscroll < lineWidth) {
                hscroll = widthUsed - lineWidth + 1;
            } else {
                hscroll = std::max(0, hscroll);
            }
            if (hscroll == before) {
                break;
            }
        }
        const std::size_t markEnd = s.markedUpTo(s.cursor);
        if (markEnd > s.cursor) {
            const int endX = qRound(line.cursorToX(slice.unitOf(markEnd)));
            if (endX - hscroll >= lineWidth) {
                hscroll = std::min(cix, endX - lineWidth + 1);
            }
        }
        s.viewAnchor = 0;
        s.hscroll = hscroll;
        return;
    }
    if (s.cursor < s.viewAnchor) {
        // Left of the laid-out slice: lay out from the cursor.
        s.viewAnchor = s.cursor;
        s.hscroll = 0;
    } else if (s.cursor - s.viewAnchor > kNearBytes) {
        // A far jump to the right: lay out from a little before the cursor.
        const std::size_t back = 4 * static_cast<std::size_t>(std::max(lineWidth, 16));
        s.viewAnchor = s.cursor > back ? s.snapBack(s.cursor - back) : 0;
        s.hscroll = 0;
    }
    const std::size_t end = s.snapForward(std::min(n, s.cursor + kNearBytes));
    const Slice slice(s.text, s.viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection(), slice.unitOf(s.cursor), s.preedit);
    const QTextLine line = layout.lineAt(0);
    const qreal cix = std::round(line.cursorToX(slice.unitOf(s.cursor) + preeditCursor));
    const qreal widthUsed = std::round(line.naturalTextWidth()) + 1; // counts only at the end
    qreal hscroll = s.hscroll;
    for (int pass = 0; pass < 4; ++pass) {
        const qreal before = hscroll;
        if (cix - hscroll >= lineWidth) {
            hscroll = cix - lineWidth + 1;
        } else if (cix - hscroll < 0) {
            hscroll = cix;
        } else if (end == n && widthUsed - hscroll < lineWidth) {
            hscroll = widthUsed - lineWidth + 1;
        }
        hscroll = std::max<qreal>(0, hscroll);
        if (hscroll == before) {
            break;
        }
    }
    const std::size_t markEnd = std::min(s.markedUpTo(s.cursor), end);
    if (markEnd > s.cursor) {
        const qreal endX = std::round(line.cursorToX(slice.unitOf(markEnd)));
        if (endX - hscroll >= lineWidth) {
            hscroll = std::min(cix, endX - lineWidth + 1);
        }
    }
    if (hscroll > kMaxScroll) {
        // Move the anchor up to the character at the view's left edge.
        const int unit = line.xToCursor(hscroll - kMaxScroll / 2, QTextLine::CursorOnCharacter);
        const std::size_t newAnchor = s.snapBack(slice.byteOf(unit));
        if (newAnchor > s.viewAnchor) {
            hscroll -= line.cursorToX(slice.unitOf(newAnchor));
            s.viewAnchor = newAnchor;
        }
    }
    // Whole pixels, as QLineEdit scrolls, so that glyphs keep their places on the pixel grid.
    s.hscroll = std::max<qreal>(0, std::round(hscroll));
}

QRect LineEditor::cursorRectangle() const
{
    // The rectangle QLineEdit gives for its cursor, a few pixels around it.
    const State& s = *d_;
    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    if (s.cursor < s.viewAnchor || s.cursor > end) {
        return {};
    }
    const Slice slice(s.text, s.viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection(), slice.unitOf(s.cursor), s.preedit);
    const QTextLine textLine = layout.lineAt(0);
    const int unit = slice.unitOf(s.cursor) + (s.preedit.isEmpty() ? 0 : s.preeditCursor);
    const int cix = qRound(textLine.cursorToX(unit)) - qRound(s.hscroll);
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth);
    const int top = line.y() - qRound(textLine.ascent()) + fontMetrics().ascent();
    return QRect(line.x() + cix - 5, top, cursorWidth + 9, int(textLine.height() + 1));
}

QRect LineEditor::characterRect(std::size_t position) const
{
    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    if (position < d_->viewAnchor || position > end) {
        return {};
    }
    const Slice slice(d_->text, d_->viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection());
    const QTextLine textLine = layout.lineAt(0);
    const int unit = slice.unitOf(position);
    const qreal x0 = textLine.cursorToX(unit) - d_->hscroll;
    const qreal x1 =
        position < d_->text.size()
            ? textLine.cursorToX(slice.unitOf(d_->nextCodePoint(position))) - d_->hscroll
            : x0 + 1;
    QRect rect(line.x() + qRound(std::min(x0, x1)), line.y(),
               std::max(1, qRound(std::abs(x1 - x0))), line.height());
    return rect.intersects(line) ? rect : QRect();
}

std::size_t LineEditor::positionAt(QPoint point) const
{
    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    const Slice slice(d_->text, d_->viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection());
    const qreal x = point.x() - line.x() + d_->hscroll;
    const int unit = layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    return slice.byteOf(unit);
}

QSize LineEditor::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int h = std::max(fm.height(), std::max(14, iconSize - 2)) + 2 * kVerticalMargin;
    const int w = fm.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

QSize LineEditor::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height() + std::max(2 * kVerticalMargin, fm.leading());
    const int w = fm.maxWidth() + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

void LineEditor::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        d_->scrollDirty = true;
        updateGeometry();
        update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void LineEditor::resizeEvent(QResizeEvent* event)
{
    d_->scrollDirty = true;
    QWidget::resizeEvent(event);
}

void LineEditor::paintEvent(QPaintEvent* /*event*/)
{
    State& s = *d_;
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(contents);

    if (s.scrollDirty) {
        updateScroll();
        s.scrollDirty = false;
    }
    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    const Slice slice(s.text, s.viewAnchor, end);
    QTextLayout layout;
    const bool preeditShown =
        !s.preedit.isEmpty() && s.cursor >= slice.from && s.cursor <= slice.to;
    LayOut(layout, slice.text, font(), layoutDirection(),
           preeditShown ? slice.unitOf(s.cursor) : -1, s.preedit);
    const QFontMetrics fm = fontMetrics();
    const QTextLine textLine = layout.lineAt(0);
    const QPointF topLeft(line.x() - s.hscroll,
                          line.y() - (qRound(textLine.ascent()) - fm.ascent()));

    QList<QTextLayout::FormatRange> selections;
    // Marks in view first, the lighter ones below, so that the selection is drawn over them.
    for (const TextMarkRole role : {TextMarkRole::Context, TextMarkRole::Place}) {
        for (const TextMark& mark : s.marks) {
            if (mark.role != role || mark.end <= slice.from || mark.begin >= slice.to ||
                mark.begin == mark.end) {
                continue;
            }
            QTextLayout::FormatRange range;
            range.start = slice.unitOf(std::max(mark.begin, slice.from));
            range.length = slice.unitOf(std::min(mark.end, slice.to)) - range.start;
            range.format.setBackground(MarkBackground(palette(), role));
            selections.append(range);
        }
    }
    if (s.hasSelection() && s.selEnd() > slice.from && s.selStart() < slice.to) {
        QTextLayout::FormatRange range;
        range.start = slice.unitOf(std::max(s.selStart(), slice.from));
        range.length = slice.unitOf(std::min(s.selEnd(), slice.to)) - range.start;
        const QPalette& pal = palette();
        range.format.setBackground(pal.brush(QPalette::Highlight));
        range.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    if (!s.preedit.isEmpty()) {
        const int base = slice.unitOf(s.cursor);
        if (s.preeditFormats.isEmpty()) {
            QTextLayout::FormatRange range;
            range.start = base;
            range.length = int(s.preedit.size());
            range.format.setFontUnderline(true);
            selections.append(range);
        }
        for (QTextLayout::FormatRange range : s.preeditFormats) {
            range.start += base;
            selections.append(range);
        }
    }
    painter.setPen(palette().text().color());
    layout.draw(&painter, topLeft, selections, contents);

    const bool showCursor =
        hasFocus() && s.cursorOn && (s.preedit.isEmpty() || s.preeditCursorVisible) &&
        (!s.hasSelection() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this));
    if (showCursor && s.cursor >= slice.from && s.cursor <= slice.to) {
        const int unit = slice.unitOf(s.cursor) + (s.preedit.isEmpty() ? 0 : s.preeditCursor);
        layout.drawCursor(&painter, topLeft, unit,
                          style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
    }
}
