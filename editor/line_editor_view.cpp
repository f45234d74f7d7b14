// The line editor's view: geometry as a QLineEdit's (frame, margins, size hints), scrolling
// by QLineEdit's rules (editor/scroll_rules.h) on a slice of the text, and painting. It owns
// EditorView (anchor, hscroll, scrollDirty and laidOut, the one layout of its slice).
//
// Invariant: the slice starts at the view's anchor, holds the cursor and covers the visible
// line with its scroll (reach()), measured in its layout or laid out to the bound of two bytes
// a pixel, and does not depend on the length of the text; the layout is made again only when
// that no longer holds, or the text, the font or the preedit has changed, so the scrolling
// rules, the paint, the cursor's rectangle and the input method's queries after one key share
// one layout. The blinking cursor repaints only its own rectangle.

#include "editor/control_pictures.h"
#include "editor/line_editor.h"
#include "editor/line_editor_state.h"
#include "editor/scroll_rules.h"

#include <cmath>
#include <limits>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace line_editor_detail;

namespace {

std::size_t layoutCount = 0; // every LayOut() of the process

// A one-line layout of `text` as QLineEdit lays out its text, with `preedit` shown at the unit
// `preeditAt` when there is one, in its input method's `formats` (from the preedit's start),
// which shape it apart from the text as they do in QLineEdit's layout. With `inOrder`, the text
// starts with a left-to-right override (one unit more before it), so that every character
// stands left of the characters after it.
void LayOut(QTextLayout& layout, const QString& text, const QFont& font,
            Qt::LayoutDirection direction, bool inOrder, int preeditAt, const QString& preedit,
            const QList<QTextLayout::FormatRange>& formats)
{
    ++layoutCount;
    layout.setText(inOrder ? QChar(0x202D) + WithControlPictures(text) : WithControlPictures(text));
    if (preeditAt >= 0 && !preedit.isEmpty()) {
        layout.setPreeditArea(preeditAt, preedit);
        QList<QTextLayout::FormatRange> placed = formats;
        for (QTextLayout::FormatRange& range : placed) {
            range.start += preeditAt;
        }
        layout.setFormats(placed);
    } else {
        layout.setPreeditArea(-1, QString());
        layout.clearFormats();
    }
    layout.setFont(font);
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

std::size_t LineEditor::layoutsMade()
{
    return layoutCount;
}

QRect LineEditor::State::lineRect() const
{
    QStyleOptionFrame panel;
    q.initStyleOption(&panel);
    const QRect r = q.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &q);
    const QFontMetrics fm = q.fontMetrics();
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

qreal EditorView::reach(int width) const
{
    return std::max(kMaxScroll, hscroll) + std::max(width, 0) + 64;
}

std::size_t EditorView::sliceEnd(const EditorModel& model, std::size_t bytes) const
{
    const std::size_t n = model.text.size();
    if (n <= kWholeBytes) {
        return n;
    }
    return model.snapForward(std::min(n, std::max(anchor + bytes, model.cursor + kClusterBytes)));
}

const EditorView::LaidOut& EditorView::layoutOf(const EditorModel& model, const QWidget& widget,
                                                bool withPreedit, bool atTheBound)
{
    const qreal pixels = reach(widget.width());
    // Two bytes for each pixel are more than any usual font needs: no character is narrower
    // than half a pixel per byte of its UTF-8.
    const std::size_t bound = sliceEnd(model, std::max<std::size_t>(256, 2 * std::size_t(pixels)));
    const bool preeditShown = withPreedit && !model.preedit.isEmpty() && model.cursor >= anchor;
    const QString& shown = preeditShown ? model.preedit : QString();
    const std::size_t at = preeditShown ? model.cursor : 0;
    LaidOut& l = laidOut;
    if (l.valid && l.slice.from == anchor &&
        l.slice.to >= (atTheBound ? bound : sliceEnd(model, 0)) && l.reach >= pixels &&
        l.textVersion == model.textVersion && l.preedit == shown && l.preeditAt == at &&
        (shown.isEmpty() || l.preeditFormats == model.preeditFormats)) {
        return l;
    }
    const bool missedHere = l.valid && l.slice.from == anchor && l.guessMissed;
    bool missed = missedHere;
    if (!atTheBound && !missedHere && sliceEnd(model, 0) < bound) {
        // Most texts are far wider than the bound: a slice at half the font's average width a
        // byte, kept where its layout is as wide as the reach (and the line once more, for
        // the scrolling rules), costs a fraction of the bound's. Where that missed, the view
        // goes to the bound until it moves its anchor. (A slice that the cursor takes to the
        // bound, at the end of the text, say, needs no guess.)
        const qreal perPixel =
            2 / std::max<qreal>(1, QFontMetricsF(widget.font()).averageCharWidth());
        const std::size_t guess = sliceEnd(
            model, static_cast<std::size_t>(std::ceil((pixels + widget.width()) * perPixel)));
        if (guess < bound) {
            layOut(model, widget, guess, shown, at);
            if (l.reach >= pixels) {
                l.guessMissed = false;
                return l;
            }
            missed = true;
        }
    }
    layOut(model, widget, bound, shown, at);
    l.reach = std::max(l.reach, pixels); // as far as any usual font needs
    l.guessMissed = missed;
    return l;
}

void EditorView::layOut(const EditorModel& model, const QWidget& widget, std::size_t to,
                        const QString& shown, std::size_t at)
{
    LaidOut& l = laidOut;
    l.valid = false;
    l.slice = Slice(model.text, anchor, to);
    // As QLineEdit, the layout finds the direction of a whole text itself (from the text and
    // the preedit shown in it). A slice of a long one goes left to right with every character
    // in the order of its bytes, right-to-left ones too: the view's anchor and scroll need
    // the characters after the anchor to stand right of it. Only a slice that holds a
    // character at U+0590 or above, or shows one in its preedit, needs the override for that
    // (none below is right to left or an embedding); the rest are laid out without its cost.
    const bool whole = model.text.size() <= kWholeBytes;
    const auto mayTurn = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() >= 0x0590; });
    };
    const bool inOrder = !whole && (mayTurn(l.slice.text) || mayTurn(shown));
    l.shift = inOrder ? 1 : 0;
    LayOut(l.layout, l.slice.text, widget.font(), whole ? Qt::LayoutDirectionAuto : Qt::LeftToRight,
           inOrder, shown.isEmpty() ? -1 : l.unitOf(at), shown, model.preeditFormats);
    l.reach = to == model.text.size() ? std::numeric_limits<qreal>::infinity()
                                      : l.layout.lineAt(0).naturalTextWidth();
    l.textVersion = model.textVersion;
    l.preedit = shown;
    l.preeditAt = at;
    l.preeditFormats = model.preeditFormats;
    l.valid = true;
}

namespace {

// How far left of the cursor a far jump's slice should start, in pixels, for a line
// `lineWidth` wide: past the line's left edge, where the rules put it (at most a line left of
// the cursor), and short of kMaxScroll, beyond which the view re-anchors.
qreal StartOfView(int lineWidth)
{
    return lineWidth + std::max<qreal>(16, (kMaxScroll - lineWidth) / 4);
}

// The start of the text that, measured back from the cursor a few characters at a time, is at
// least `pixels` wide; `limit` when the text from `limit` is narrower. An estimate (the pieces
// are measured apart, without the preedit); costs the characters measured, at most those after
// `limit`.
std::size_t MeasuredBack(const EditorModel& model, const QFont& font, std::size_t limit,
                         qreal pixels)
{
    constexpr std::size_t kPieceBytes = 8;
    const QFontMetricsF metrics(font);
    std::size_t from = model.cursor;
    qreal width = 0;
    while (from > limit && width < pixels) {
        const std::size_t to = from;
        from = from - limit > kPieceBytes ? model.snapBack(from - kPieceBytes) : limit;
        width +=
            metrics.horizontalAdvance(WithControlPictures(FromUtf8(model.text.read(from, to))));
    }
    return width >= pixels ? from : limit;
}

// The cursor's x in `laidOut`, with the preedit shown at it, in whole pixels as QLineEdit
// scrolls, so that glyphs keep their places on the pixel grid.
qreal CursorX(const EditorView::LaidOut& laidOut, const EditorModel& model)
{
    const int preeditCursor = model.preedit.isEmpty() ? 0 : model.preeditCursor;
    return std::round(
        laidOut.layout.lineAt(0).cursorToX(laidOut.unitOf(model.cursor) + preeditCursor));
}

// Puts the view's anchor where the scrolling rules start from and lays its slice out: a short
// text whole from its start; a long one from the cursor where the cursor lies left of the
// anchor, from a little before it after a far jump to the right, and otherwise from where the
// anchor is. The slice holds the cursor and reaches a line past it, as far as the rules look.
const EditorView::LaidOut& LayOutForTheRules(EditorView& view, const EditorModel& model,
                                             const QWidget& widget, int lineWidth)
{
    if (model.text.size() <= kWholeBytes) {
        view.anchor = 0;
    } else if (model.cursor < view.anchor) {
        view.anchor = model.cursor;
        view.hscroll = 0;
    }
    // A far jump to the right lays out from a little before the cursor: two bytes a pixel of
    // the line reach past its left edge in any usual font. Where the text before the cursor,
    // measured back a few characters at a time, says where the view will start, the slice
    // starts just before that instead, so that the view rests on it with no re-anchoring and
    // one layout; where the cursor then stands short of a line from the slice's start (the
    // measure missed), the rules would stop at the slice's start, so it starts back there.
    if (model.text.size() > kWholeBytes && model.cursor - view.anchor > kNearBytes) {
        const std::size_t back = 2 * static_cast<std::size_t>(std::max(lineWidth, 16));
        const std::size_t farBack = model.cursor > back ? model.snapBack(model.cursor - back) : 0;
        view.anchor = MeasuredBack(model, widget.font(), farBack, StartOfView(lineWidth));
        view.hscroll = 0;
        if (view.anchor != farBack &&
            CursorX(view.layoutOf(model, widget, true), model) < lineWidth) {
            view.anchor = farBack;
        }
    }
    const EditorView::LaidOut& laidOut = view.layoutOf(model, widget, true);
    // The rules look at most a line right of the cursor: a slice that ends short of that is
    // laid out again to the bound, as far as it ever reached.
    if (laidOut.reach < CursorX(laidOut, model) + lineWidth + 1) {
        return view.layoutOf(model, widget, true, true);
    }
    return laidOut;
}

} // namespace

void LineEditor::State::updateScroll()
{
    const int lineWidth = lineRect().width();
    const bool whole = model.text.size() <= kWholeBytes;
    const std::size_t oldAnchor = view.anchor; // where a text that was long was viewed
    const EditorView::LaidOut& laidOut = LayOutForTheRules(view, model, q, lineWidth);
    const QTextLine line = laidOut.layout.lineAt(0);
    ScrollMeasures measures;
    measures.lineWidth = lineWidth;
    measures.cursorX = CursorX(laidOut, model);
    measures.textWidth = std::round(line.naturalTextWidth()) + 1;
    measures.whole = whole;
    measures.reachesEnd = laidOut.slice.to == model.text.size();
    // The slice of a whole text is the text, so its direction is the model's
    // (EditorModel::direction()).
    measures.rightToLeft = whole && laidOut.slice.text.isRightToLeft();
    const std::size_t markEnd = std::min(model.markedUpTo(model.cursor), laidOut.slice.to);
    if (markEnd > model.cursor) {
        measures.markEndX = std::round(line.cursorToX(laidOut.unitOf(markEnd)));
    }
    // A whole text that was long keeps the view where its slice had it.
    measures.offset = std::round(whole && oldAnchor != 0
                                     ? line.cursorToX(laidOut.unitOf(oldAnchor)) + view.hscroll
                                     : view.hscroll);
    qreal offset = ScrolledOffset(measures);
    if (!whole && offset > kMaxScroll) {
        // The anchor moves up to the character at the view's left edge, and the offset counts
        // from there.
        const int unit = line.xToCursor(offset - kMaxScroll / 2, QTextLine::CursorOnCharacter);
        const std::size_t newAnchor = model.snapBack(laidOut.byteOf(unit));
        if (newAnchor > view.anchor) {
            offset -= line.cursorToX(laidOut.unitOf(newAnchor));
            view.anchor = newAnchor;
        }
    }
    view.hscroll = whole ? offset : std::max<qreal>(0, std::round(offset));
}

QRect LineEditor::State::cursorRectangle()
{
    // The rectangle QLineEdit gives for its cursor, a few pixels around it.
    State& s = *this;
    const QRect line = lineRect();
    if (s.model.cursor < s.view.anchor) {
        return {};
    }
    const EditorView::LaidOut& laidOut = s.view.layoutOf(s.model, q, true); // holds the cursor
    const QTextLine textLine = laidOut.layout.lineAt(0);
    const int unit =
        laidOut.unitOf(s.model.cursor) + (laidOut.preedit.isEmpty() ? 0 : s.model.preeditCursor);
    const int cix = qRound(textLine.cursorToX(unit)) - qRound(s.view.hscroll);
    const int cursorWidth = q.style()->pixelMetric(QStyle::PM_TextCursorWidth);
    const int top = line.y() - qRound(textLine.ascent()) + q.fontMetrics().ascent();
    return QRect(line.x() + cix - 5, top, cursorWidth + 9, int(textLine.height() + 1));
}

QRect LineEditor::characterRect(std::size_t position) const
{
    State& s = *d_;
    const QRect line = d_->lineRect();
    if (position < s.view.anchor) {
        return {};
    }
    const EditorView::LaidOut& laidOut = s.view.layoutOf(s.model, *this, false);
    if (position > laidOut.slice.to) {
        return {};
    }
    const QTextLine textLine = laidOut.layout.lineAt(0);
    const int unit = laidOut.unitOf(position);
    const qreal x0 = textLine.cursorToX(unit) - s.view.hscroll;
    const qreal x1 =
        position < s.model.text.size()
            ? textLine.cursorToX(laidOut.unitOf(NextCodePoint(s.model.text, position))) -
                  s.view.hscroll
            : x0 + 1;
    QRect rect(line.x() + qRound(std::min(x0, x1)), line.y(),
               std::max(1, qRound(std::abs(x1 - x0))), line.height());
    return rect.intersects(line) ? rect : QRect();
}

std::size_t LineEditor::positionAt(QPoint point) const
{
    State& s = *d_;
    const QRect line = d_->lineRect();
    const EditorView::LaidOut& laidOut = s.view.layoutOf(s.model, *this, false);
    const qreal x = point.x() - line.x() + s.view.hscroll;
    const int unit = laidOut.layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    return laidOut.byteOf(unit);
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
        d_->view.laidOut.valid = false;
        d_->view.scrollDirty = true;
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
    d_->view.scrollDirty = true;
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

    if (s.view.scrollDirty) {
        d_->updateScroll();
        s.view.scrollDirty = false;
    }
    const QRect line = d_->lineRect();
    const EditorView::LaidOut& laidOut = s.view.layoutOf(s.model, *this, true);
    const Slice& slice = laidOut.slice;
    const QTextLayout& layout = laidOut.layout;
    const QFontMetrics fm = fontMetrics();
    const QTextLine textLine = layout.lineAt(0);
    const QPointF topLeft(line.x() - s.view.hscroll,
                          line.y() - (qRound(textLine.ascent()) - fm.ascent()));

    // The marks of one role that show in the slice; a mark's colours are worked out once a role.
    const auto shownAs = [&slice](const TextMark& mark, TextMarkRole role) {
        return mark.role == role && mark.end > slice.from && mark.begin < slice.to &&
               mark.begin != mark.end;
    };
    QList<QTextLayout::FormatRange> selections;
    // Marks in view first, the lighter ones below, so that the selection is drawn over them.
    for (const TextMarkRole role : {TextMarkRole::Context, TextMarkRole::Place}) {
        const QColor tint = MarkBackground(palette(), role);
        for (const TextMark& mark : s.model.marks) {
            if (!shownAs(mark, role)) {
                continue;
            }
            QTextLayout::FormatRange range;
            range.start = laidOut.unitOf(std::max(mark.begin, slice.from));
            range.length = laidOut.unitOf(std::min(mark.end, slice.to)) - range.start;
            range.format.setBackground(tint);
            selections.append(range);
        }
    }
    if (s.model.hasSelection() && s.model.selEnd() > slice.from && s.model.selStart() < slice.to) {
        QTextLayout::FormatRange range;
        range.start = laidOut.unitOf(std::max(s.model.selStart(), slice.from));
        range.length = laidOut.unitOf(std::min(s.model.selEnd(), slice.to)) - range.start;
        const QPalette& pal = palette();
        range.format.setBackground(pal.brush(QPalette::Highlight));
        range.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    if (!s.model.preedit.isEmpty()) {
        const int base = laidOut.unitOf(s.model.cursor);
        if (s.model.preeditFormats.isEmpty()) {
            QTextLayout::FormatRange range;
            range.start = base;
            range.length = int(s.model.preedit.size());
            range.format.setFontUnderline(true);
            selections.append(range);
        }
    }
    painter.setPen(palette().text().color());
    layout.draw(&painter, topLeft, selections, contents);
    // Beside its tint each mark in view gets a line along the bottom of the text line, below
    // the digits and over the selection too, so that it is found without telling hues apart:
    // the place two pixels solid, the context one pixel dashed, drawn first.
    for (const TextMarkRole role : {TextMarkRole::Context, TextMarkRole::Place}) {
        const QColor color = MarkOutline(palette(), role);
        for (const TextMark& mark : s.model.marks) {
            if (!shownAs(mark, role)) {
                continue;
            }
            const qreal from = textLine.cursorToX(laidOut.unitOf(std::max(mark.begin, slice.from)));
            const qreal to = textLine.cursorToX(laidOut.unitOf(std::min(mark.end, slice.to)));
            const int left = qRound(topLeft.x() + std::min(from, to));
            const int right = qRound(topLeft.x() + std::max(from, to)); // past the last pixel
            if (role == TextMarkRole::Place) {
                painter.fillRect(left, line.bottom() - 1, right - left, 2, color);
            } else {
                for (int x = left; x < right; x += 5) {
                    painter.fillRect(x, line.bottom(), std::min(3, right - x), 1, color);
                }
            }
        }
    }

    const bool showCursor =
        hasFocus() && s.input.cursorOn &&
        (s.model.preedit.isEmpty() || s.model.preeditCursorVisible) &&
        (!s.model.hasSelection() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this));
    if (showCursor && s.model.cursor >= slice.from && s.model.cursor <= slice.to) {
        const int unit = laidOut.unitOf(s.model.cursor) +
                         (s.model.preedit.isEmpty() ? 0 : s.model.preeditCursor);
        layout.drawCursor(&painter, topLeft, unit,
                          style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
    }
}
