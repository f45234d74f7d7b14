// State: the text (a gap buffer of UTF-8), the cursor and the selection's anchor (byte
// offsets on character boundaries; the selection is [min, max) of the two), the undo history,
// and the view: `viewAnchor` is the first byte laid out, and `hscroll` the pixels of the text
// from there that lie left of the visible line. Nothing before viewAnchor is ever measured.
//
// Invariant: after every change the cursor is in view, placed by QLineEdit's own scrolling
// rules. A text of up to kWholeBytes is laid out whole (viewAnchor 0, hscroll in whole pixels
// as QLineEdit keeps it); a longer one only from viewAnchor, which follows the view so that
// hscroll stays below kMaxScroll. A cursor that leaves the laid-out slice (End, Home, a paste,
// a click after scrolling) re-anchors the view around itself.
//
// Painting lays out only the slice from viewAnchor that the visible line can show, so its cost
// does not depend on the length of the text; the blinking cursor repaints its own rectangle
// and no timer runs without the focus.

#include "forms/line_editor.h"

#include "forms/control_pictures.h"
#include "forms/edit_history.h"
#include "forms/error_report.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

// Up to this size the offsets kept in the view stay simple: viewAnchor is 0 and hscroll counts
// from the start of the text. A text that grows past it, or shrinks back under it, changes scheme
// in updateScroll.
constexpr std::size_t kWholeBytes = 2048;   // a text this short is laid out whole
// Also how far past the cursor updateScroll lays out a long text, so one call measures a bounded
// number of bytes whatever the length.
constexpr std::size_t kNearBytes = 2048;    // farther than this from the view is a far jump
// A cluster longer than this window is crossed in several steps, the price of keeping a cursor
// move independent of the text's length.
constexpr std::size_t kClusterBytes = 64;   // window for grapheme cluster boundaries
constexpr std::size_t kSurroundBytes = 512; // text offered to input methods on each side
// When hscroll passes this, updateScroll moves viewAnchor forward and leaves about half of it to
// the left, so that the next few moves do not re-anchor again.
constexpr qreal kMaxScroll = 256;           // pixels of hscroll before the view re-anchors
constexpr int kVerticalMargin = 1;          // as QLineEdit's
constexpr int kHorizontalMargin = 2;

// Bytes of the form 10xxxxxx sit inside a character, so a valid offset into the text never points
// at one. The snapping helpers and the decoder's bounds rest on this test.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes)
{
    // Only the second byte has a range that depends on the first; later ones just have to be
    // continuation bytes. An empty string is valid.
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The second byte's limits: E0 80 would start an overlong form, so E0 needs at least A0;
        // ED A0 would start a surrogate, so ED stops at 9F; F0 needs at least 90, and F4 stops at
        // 8F, which ends at U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 could only begin overlong forms of ASCII, so two-byte characters start at C2.
        // Like a stray continuation byte, they fall through to the final else and are refused.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A character cut off by the end of the input is refused here, before the reads of its
        // later bytes could run past the end.
        if (n - i < length) {
            return false;
        }
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!IsContinuation(bytes[i + k])) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The code point that starts at `pos` and its length in bytes; the buffer holds valid UTF-8.
std::pair<char32_t, std::size_t> DecodeAt(const TextBuffer& text, std::size_t pos)
{
    // `pos` must be below the size and on the first byte of a character. For the bytes C3 A9 the
    // length is 2 and the value starts as 3; shifting by six and adding 0x29 gives 0xE9.
    const auto c = static_cast<unsigned char>(text.at(pos));
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Keeps the loop below inside the buffer whatever the first byte promises.
    length = std::min(length, text.size() - pos);
    char32_t value = length == 1   ? c
                     : length == 2 ? (c & 0x1F)
                     : length == 3 ? (c & 0x0F)
                                   : (c & 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(text.at(pos + k)) & 0x3F);
    }
    return {value, length};
}

// Characters at which QLineEdit's word moves stop, as its text layout defines them.
bool IsWordSeparator(char32_t c)
{
    // The underscore is not listed, so a name such as my_name is crossed as one word, while
    // my-name takes three moves.
    switch (c) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '@':
    case '#':
    case '$':
    case ':':
    case ';':
    case '-':
    case '<':
    case '>':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case '/':
    case '+':
    case '%':
    case '&':
    case '^':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '~':
    case '|':
    case '\\':
        return true;
    default:
        return false;
    }
}

bool IsSpace(char32_t c)
{
    return QChar::isSpace(c);
}

// The bytes [from, to) of a buffer as a QString, with the byte offset of each UTF-16 unit.
struct Slice {
    std::size_t from = 0;
    std::size_t to = 0;
    QString text;
    // Ascending, with an equal pair for the two halves of a surrogate pair, which is what lets
    // unitOf search it by bisection.
    std::vector<std::size_t> byteOfUnit; // one per unit, and `to` at the end

    // `first` and `last` must lie on character boundaries and within the buffer; the cost is
    // proportional to last - first, so callers pass a window and not the whole of a long text.
    Slice(const TextBuffer& buffer, std::size_t first, std::size_t last) : from(first), to(last)
    {
        // The buffer hands out its bytes in two pieces, one from each side of its gap; they are
        // joined so that the decoder sees one run and the loop below can index by i - first.
        const auto [a, b] = buffer.pieces(first, last);
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(a.size() + b.size()));
        bytes.append(a.data(), static_cast<qsizetype>(a.size()));
        bytes.append(b.data(), static_cast<qsizetype>(b.size()));
        text = QString::fromUtf8(bytes);
        byteOfUnit.reserve(static_cast<std::size_t>(text.size()) + 1);
        // One entry for each character's first byte, and a second for a four-byte character, which
        // is two UTF-16 units. For a slice that starts at byte 10 with the letter a and then a
        // four-byte character, the table is 10, 11, 11, 15.
        for (std::size_t i = first; i < last; ++i) {
            const auto c = static_cast<unsigned char>(bytes[static_cast<qsizetype>(i - first)]);
            if ((c & 0xC0) == 0x80) {
                continue;
            }
            byteOfUnit.push_back(i);
            if (c >= 0xF0) {
                byteOfUnit.push_back(i);
            }
        }
        byteOfUnit.push_back(last);
        // Only valid UTF-8 is ever stored, so the units match; stay in range regardless.
        byteOfUnit.resize(static_cast<std::size_t>(text.size()) + 1, last);
    }

    // Offsets outside the slice count as its nearest end. For a character of two units the first
    // is found; an offset inside a character gives the unit of the next one. In the table 10, 11,
    // 11, 15, byte 11 gives unit 1 and byte 12 gives unit 3.
    int unitOf(std::size_t byte) const
    {
        const auto it =
            std::lower_bound(byteOfUnit.begin(), byteOfUnit.end(), std::clamp(byte, from, to));
        return static_cast<int>(it - byteOfUnit.begin());
    }
    // A unit between the halves of a surrogate pair gives the start of the character, so the
    // result is on a character boundary. Units out of range count as the nearest end, which
    // callers adding offsets from an input method depend on.
    std::size_t byteOf(int unit) const
    {
        return byteOfUnit[static_cast<std::size_t>(std::clamp(unit, 0, int(text.size())))];
    }
};

// A one-line layout of `text` as QLineEdit lays out its text.
void LayOut(QTextLayout& layout, const QString& text, const QFont& font,
            Qt::LayoutDirection direction)
{
    // The pictures have the length of what they replace, so the units of the laid-out text are
    // those of the Slice it came from. Cursor positions, selections and clicks are converted on
    // that footing.
    layout.setText(WithControlPictures(text));
    layout.setFont(font);
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    // Without this flag the natural width leaves out trailing spaces, and updateScroll would take
    // the text for narrower than the place the cursor can reach.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after the layout ends, so the cursorToX, xToCursor and draw calls
    // that follow do not shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // A single line with no width set takes the whole text, so nothing wraps and callers need only
    // lineAt(0).
    layout.createLine();
    layout.endLayout();
}

// The primary selection offered on X11: its text is read only when another program asks.
class SelectionMimeData : public QMimeData {
public:
    explicit SelectionMimeData(LineEditor* editor) : editor_(editor) {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    // Returns the selection as it is at the time of asking, not as it was when offered, so a
    // selection that grows needs no new object. A request for a byte array gets the UTF-8 bytes,
    // any other a string.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        // The clipboard owns this object and may keep it longer than the editor lives; the guarded
        // pointer is null by then and the request gets no data.
        if (editor_.isNull() || mimeType != QLatin1String("text/plain")) {
            return {};
        }
        const std::string text = editor_->selectedText();
        if (type.id() == QMetaType::QByteArray) {
            return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    QPointer<LineEditor> editor_;
};

} // namespace

// Methods that only compute positions live here and change nothing; the editor's own methods
// change the fields and then call changed(), which brings the view, the signals and the input
// method up to date.
struct LineEditor::State {
    TextBuffer text;
    EditHistory history;
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    std::size_t viewAnchor = 0;
    qreal hscroll = 0;

    QString preedit;
    // In UTF-16 units from the start of the preedit text. That text is never part of the buffer:
    // it is only laid in at the cursor when drawing.
    int preeditCursor = 0;
    bool preeditCursorVisible = true;
    // Starts are relative to the preedit text; paintEvent adds the cursor's unit to them.
    QList<QTextLayout::FormatRange> preeditFormats;

    QBasicTimer blinkTimer;
    bool cursorOn = false; // the blink phase
    // Runs for one double-click interval after a double click; a press near tripleClickPos while
    // it runs is the third click.
    QBasicTimer tripleClickTimer;
    QPoint tripleClickPos;
    QBasicTimer autoScrollTimer;
    // -1 to the left, 1 to the right, 0 while the pointer is within the line.
    int autoScrollDirection = 0;
    bool mouseSelecting = false;

    std::size_t selStart() const { return std::min(cursor, anchor); }
    std::size_t selEnd() const { return std::max(cursor, anchor); }
    bool hasSelection() const { return cursor != anchor; }

    // The nearest character boundary at or before `pos`. A position past the end becomes the end,
    // which is itself a boundary, so any number may be passed in.
    std::size_t snapBack(std::size_t pos) const
    {
        pos = std::min(pos, text.size());
        while (pos > 0 && pos < text.size() && IsContinuation(text.at(pos))) {
            --pos;
        }
        return pos;
    }
    // The nearest boundary at or after `pos`, used for the end of a window so that its last
    // character is whole.
    std::size_t snapForward(std::size_t pos) const
    {
        pos = std::min(pos, text.size());
        while (pos < text.size() && IsContinuation(text.at(pos))) {
            ++pos;
        }
        return pos;
    }
    std::size_t prevCodePoint(std::size_t pos) const { return pos == 0 ? 0 : snapBack(pos - 1); }
    std::size_t nextCodePoint(std::size_t pos) const
    {
        return pos >= text.size() ? text.size() : snapForward(pos + 1);
    }

    // Decodes only a short window from `pos`, which must be a character boundary. An e followed by
    // a combining acute accent, three bytes in all, is crossed in one step.
    std::size_t nextGrapheme(std::size_t pos) const
    {
        if (pos >= text.size()) {
            return text.size();
        }
        const Slice slice(text, pos, snapForward(pos + kClusterBytes));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, slice.text);
        finder.setPosition(0);
        const qsizetype next = finder.toNextBoundary();
        // Where the finder has no boundary to give, the move still advances by one code point, so
        // a key press before the end never gets stuck.
        return next <= 0 ? nextCodePoint(pos) : slice.byteOf(int(next));
    }
    // The window ends at `pos` and is searched from its end, mirroring nextGrapheme.
    std::size_t prevGrapheme(std::size_t pos) const
    {
        if (pos == 0) {
            return 0;
        }
        const std::size_t from = pos > kClusterBytes ? snapBack(pos - kClusterBytes) : 0;
        const Slice slice(text, from, pos);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, slice.text);
        finder.setPosition(slice.text.size());
        const qsizetype previous = finder.toPreviousBoundary();
        return previous < 0 ? prevCodePoint(pos) : slice.byteOf(int(previous));
    }

    // QLineEdit's word moves: over a run of separators or of other non-space characters,
    // then over the spaces that follow (or, backwards, first over the spaces before).
    std::size_t nextWord(std::size_t pos) const
    {
        // In "foo, bar" the stops from 0 are 3, 5 and 8: the word, then the comma with the space
        // after it, then the last word. Starting on a space, only the spaces are crossed.
        const std::size_t n = text.size();
        if (pos >= n) {
            return pos;
        }
        auto at = [&](std::size_t p) { return DecodeAt(text, p); };
        if (IsWordSeparator(at(pos).first)) {
            pos += at(pos).second;
            while (pos < n && IsWordSeparator(at(pos).first)) {
                pos += at(pos).second;
            }
        } else {
            while (pos < n && !IsSpace(at(pos).first) && !IsWordSeparator(at(pos).first)) {
                pos += at(pos).second;
            }
        }
        while (pos < n && IsSpace(at(pos).first)) {
            pos += at(pos).second;
        }
        return pos;
    }
    std::size_t prevWord(std::size_t pos) const
    {
        // Looks at the character that ends at p, so p must be above 0; each use tests that first.
        // From the end of "foo, bar" the stops are 5, 3 and 0, the same as nextWord's on the way
        // forward.
        auto before = [&](std::size_t p) { return DecodeAt(text, prevCodePoint(p)).first; };
        while (pos > 0 && IsSpace(before(pos))) {
            pos = prevCodePoint(pos);
        }
        if (pos > 0 && IsWordSeparator(before(pos))) {
            pos = prevCodePoint(pos);
            while (pos > 0 && IsWordSeparator(before(pos))) {
                pos = prevCodePoint(pos);
            }
        } else {
            while (pos > 0 && !IsSpace(before(pos)) && !IsWordSeparator(before(pos))) {
                pos = prevCodePoint(pos);
            }
        }
        return pos;
    }
};

LineEditor::LineEditor(QWidget* parent) : QWidget(parent), d_(std::make_unique<State>())
{
    // Focus comes by Tab as well as by click; focusInEvent treats the two differently.
    setFocusPolicy(Qt::StrongFocus);
    // Qt sends input method events and queries only to widgets that carry this attribute.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_MacShowFocusRect);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
}

// Defined here, where State is complete, because the unique_ptr has to be able to delete it.
LineEditor::~LineEditor() = default;

// Gives access without copying the text, which text() does in full; the reference is good for as
// long as the editor lives.
const TextBuffer& LineEditor::buffer() const
{
    return d_->text;
}

std::string LineEditor::text() const
{
    return d_->text.text();
}

// Replaces the whole text, puts the cursor at its end and forgets the undo history, so the step
// cannot be undone. Listeners hear of it as one change from 0 that removes the old size and adds
// the new.
void LineEditor::setText(std::string_view utf8)
{
    try {
        const std::size_t oldSize = d_->text.size();
        const std::size_t oldCursor = d_->cursor;
        const bool hadSelection = d_->hasSelection();
        // Malformed input takes a round trip through QString, which puts replacement characters in
        // place of bad sequences. The buffer must hold valid UTF-8, since the decoding and
        // snapping helpers assume it.
        if (IsValidUtf8(utf8)) {
            d_->text.assign(utf8);
        } else {
            const QByteArray clean =
                QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
            d_->text.assign(std::string_view(clean.constData(), std::size_t(clean.size())));
        }
        // The recorded edits hold offsets into the old text and would corrupt the new one.
        // Clearing comes after the assignment, so an allocation that fails before this point
        // leaves history, cursor and view alone.
        d_->history.clear();
        d_->cursor = d_->anchor = d_->text.size();
        d_->viewAnchor = 0;
        d_->hscroll = 0;
        changed(oldCursor, hadSelection);
        emit textChanged(0, oldSize, d_->text.size());
    } catch (const std::bad_alloc&) {
        ShowErrorReport("Out of memory");
    }
}

std::size_t LineEditor::cursorPosition() const
{
    return d_->cursor;
}

void LineEditor::setCursorPosition(std::size_t position)
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    // Any number is accepted: snapBack limits it to the text and moves it off the inside of a
    // character. The selection goes, since both ends take the same place.
    d_->cursor = d_->anchor = d_->snapBack(position);
    changed(oldCursor, hadSelection);
}

bool LineEditor::hasSelectedText() const
{
    return d_->hasSelection();
}

std::size_t LineEditor::selectionStart() const
{
    return d_->selStart();
}

std::size_t LineEditor::selectionEnd() const
{
    return d_->selEnd();
}

std::string LineEditor::selectedText() const
{
    // Copies the bytes between the two ends; an empty string when nothing is selected.
    return d_->text.read(d_->selStart(), d_->selEnd());
}

// The anchor may lie after the cursor; the order is kept, because later moves with marking extend
// from the anchor. Both ends are brought onto character boundaries within the text.
void LineEditor::setSelection(std::size_t anchor, std::size_t cursor)
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    d_->anchor = d_->snapBack(anchor);
    d_->cursor = d_->snapBack(cursor);
    changed(oldCursor, hadSelection, true);
}

bool LineEditor::isUndoAvailable() const
{
    return d_->history.canUndo();
}

bool LineEditor::isRedoAvailable() const
{
    return d_->history.canRedo();
}

// --- geometry and scrolling ---

QRect LineEditor::lineRect() const
{
    // Shared by the painting, the hit test and the scrolling, so that all three agree on where the
    // text lies. The height is the font's, centred in the style's contents; an odd pixel left over
    // goes above, so 16 in 21 starts at 3.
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
    // initFrom has to come first, since it fills in the rectangle and state that the next lines
    // override or add to. Each caller that asks the style for a size or a place builds its option
    // here, so the answers match what is painted.
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

// The end of what has to be laid out from viewAnchor to fill the visible line, on a character
// boundary. With hscroll 100 and a width of 300 it allows 464 pixels, hence 928 bytes past the
// anchor; 256 bytes are the least.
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

// Brings the cursor back into view after the text, the cursor, the font or the width has changed,
// moving as little as it can. Of a long text it measures only a slice, whose pixel positions count
// from viewAnchor.
void LineEditor::updateScroll()
{
    State& s = *d_;
    const int lineWidth = lineRect().width();
    const std::size_t n = s.text.size();
    if (n <= kWholeBytes) {
        // QLineEdit's rules, on the whole text, in whole pixels.
        const Slice slice(s.text, 0, n);
        QTextLayout layout;
        LayOut(layout, slice.text, font(), layoutDirection());
        const QTextLine line = layout.lineAt(0);
        const int cix = qRound(line.cursorToX(slice.unitOf(s.cursor)));
        const int widthUsed = qRound(line.naturalTextWidth()) + 1;
        // A viewAnchor other than 0 means that a long text has just become short enough to be laid
        // out whole. The scroll is then recounted from the start of the text: an anchor at x 900
        // with hscroll 40 becomes 940.
        int hscroll = qRound(
            s.viewAnchor == 0 ? s.hscroll : line.cursorToX(slice.unitOf(s.viewAnchor)) + s.hscroll);
        // With a visible width of 100 and a cursor at x 300, hscroll becomes 201 and the cursor
        // stands at 99, the last column. The last correction closes a gap at the right after text
        // was removed: a used width of 301 scrolled by 250 is pulled back to 202.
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
        s.viewAnchor = 0;
        s.hscroll = hscroll;
        return;
    }
    if (s.cursor < s.viewAnchor) {
        // Left of the view: the cursor becomes the left edge.
        s.viewAnchor = s.cursor;
        s.hscroll = 0;
        return;
    }
    // Without this, going from the start to the end of a long text would lay out everything in
    // between. The distance back, four bytes for each visible pixel, gives the steps below enough
    // text to fill the line to the left of the cursor.
    if (s.cursor - s.viewAnchor > kNearBytes) {
        // A far jump to the right: the cursor becomes the right edge, laid out from a little
        // before it.
        const std::size_t back = 4 * static_cast<std::size_t>(std::max(lineWidth, 16));
        s.viewAnchor = s.cursor > back ? s.snapBack(s.cursor - back) : 0;
        s.hscroll = 0;
    }
    // Goes past the cursor so that the end of the text is noticed when it is near; only then can
    // the branch that closes a gap at the right tell the slice's width from the text's.
    const std::size_t end = s.snapForward(std::min(n, s.cursor + kNearBytes));
    const Slice slice(s.text, s.viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection());
    const QTextLine line = layout.lineAt(0);
    const qreal cix = line.cursorToX(slice.unitOf(s.cursor));
    qreal hscroll = s.hscroll;
    if (cix - hscroll >= lineWidth) {
        hscroll = cix - lineWidth + 1;
    } else if (cix - hscroll < 0) {
        hscroll = cix;
    } else if (end == n && line.naturalTextWidth() + 1 - hscroll < lineWidth) {
        hscroll = line.naturalTextWidth() + 1 - lineWidth + 1;
    }
    hscroll = std::max<qreal>(0, hscroll);
    // For characters 8 pixels wide, a line of 200 and a jump to byte 10000, the anchor is first
    // 9200, the cursor's x 6400 and hscroll 6201. The character at 6201 - 128 = 6073 is number
    // 759, so the anchor becomes 9959 and hscroll 6201 - 6072 = 129; the picture on screen is the
    // same.
    if (hscroll > kMaxScroll) {
        // Move the anchor up to the character at the view's left edge.
        const int unit = line.xToCursor(hscroll - kMaxScroll / 2, QTextLine::CursorOnCharacter);
        const std::size_t newAnchor = s.snapBack(slice.byteOf(unit));
        // The anchor moves only forward here, and hscroll drops by exactly the width skipped, so
        // the text does not shift on the screen.
        if (newAnchor > s.viewAnchor) {
            hscroll -= line.cursorToX(slice.unitOf(newAnchor));
            s.viewAnchor = newAnchor;
        }
    }
    s.hscroll = std::max<qreal>(0, hscroll);
}

QRect LineEditor::cursorRectangle() const
{
    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    // A cursor outside the laid-out slice has no place to report, and the empty rectangle makes
    // the blink repaint nothing.
    if (d_->cursor < d_->viewAnchor || d_->cursor > end) {
        return {};
    }
    const Slice slice(d_->text, d_->viewAnchor, end);
    QTextLayout layout;
    LayOut(layout, slice.text, font(), layoutDirection());
    if (!d_->preedit.isEmpty()) {
        layout.setPreeditArea(slice.unitOf(d_->cursor), d_->preedit);
    }
    const int unit = slice.unitOf(d_->cursor) + (d_->preedit.isEmpty() ? 0 : d_->preeditCursor);
    const qreal x = layout.lineAt(0).cursorToX(unit) - d_->hscroll;
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth);
    // One pixel wider on each side than the cursor itself, so that repainting this rectangle also
    // covers what rounding may have put beside it.
    return QRect(line.x() + qRound(x) - 1, line.y(), cursorWidth + 2, line.height());
}

// The place of the character at `position` in widget coordinates, or an empty rectangle when it is
// outside the slice or scrolled out of the line. At the end of the text, where no character
// follows, it is one pixel wide.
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
    // In right-to-left text the next position lies to the left, so the smaller x is the left edge
    // and the width is taken without its sign.
    QRect rect(line.x() + qRound(std::min(x0, x1)), line.y(),
               std::max(1, qRound(std::abs(x1 - x0))), line.height());
    return rect.intersects(line) ? rect : QRect();
}

// The boundary between characters nearest to the point; its height is ignored. A point left of the
// line can still reach text that is scrolled out within the slice: 20 pixels past the edge with
// hscroll 100 looks up x 80. Farther out, the answer is an end of the slice.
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
    // The height also allows for an icon of the style's small size, with 14 pixels as the least,
    // so a small font does not make the field shallower than its neighbours.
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
    const int w = fm.maxWidth();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

// --- changes ---

void LineEditor::changed(std::size_t oldCursor, bool hadSelection, bool selectionMoved)
{
    // The scroll is settled before the signals go out, so a listener that asks for the cursor's
    // rectangle gets the new place.
    updateScroll();
    // The cursor is shown and its blink started afresh at each change, so it stays visible while
    // the user types or moves it.
    d_->cursorOn = true;
    if (d_->blinkTimer.isActive()) {
        d_->blinkTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    }
    update();
    updateMicroFocus();
    if (d_->cursor != oldCursor) {
        emit cursorPositionChanged(oldCursor, d_->cursor);
    }
    if (hadSelection || d_->hasSelection() || selectionMoved) {
        if (hadSelection != d_->hasSelection() || d_->hasSelection()) {
            emit selectionChanged();
        }
    }
    // Offered once, when a selection appears. As it is extended, the object offered reads the
    // current text, so nothing is copied at each step of a drag.
    if (d_->hasSelection() && !hadSelection) {
        offerSelection();
    }
}

void LineEditor::offerSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only platforms with a primary selection, such as X11, get this far; the ordinary clipboard
    // is not touched by selecting.
    if (clipboard->supportsSelection() && d_->hasSelection()) {
        clipboard->setMimeData(new SelectionMimeData(this), QClipboard::Selection);
    }
}

// Moves the cursor, keeping the anchor where it is when `mark` is set so that the selection grows
// or shrinks. `position` is stored as given and must already be a character boundary within the
// text, as the State helpers and positionAt return it.
void LineEditor::moveCursor(std::size_t position, bool mark)
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    // Text typed after a real move belongs to another undo step; a move that ends where it began
    // does not break up the current one.
    if (position != d_->cursor) {
        d_->history.separate();
    }
    if (!mark) {
        d_->anchor = position;
    }
    d_->cursor = position;
    changed(oldCursor, hadSelection, mark);
}

// The one place where editing changes the text, apart from undo and redo. It replaces [from, to)
// by `bytes`, which must be valid UTF-8, records the step, puts the cursor after the new bytes and
// tells the listeners. False means that memory ran out and no change was signalled.
bool LineEditor::replace(std::size_t from, std::size_t to, std::string_view bytes, int kind,
                         bool endsGroup)
{
    State& s = *d_;
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    try {
        // Saved before the text changes: the history needs the bytes to undo the step, and the
        // recovery below needs them to put the text back.
        std::string removed = s.text.read(from, to);
        const EditHistory::Caret before{s.anchor, s.cursor};
        // Insert after the removed bytes first, so that a failed insert changes nothing.
        s.text.insert(to, bytes);
        // Replacing 1 to 3 of "abcdef" by "XY" first gives "abcXYdef", then, with the old bytes
        // erased, "aXYdef". The erase needs no adjusting, because the new bytes went in behind the
        // range.
        s.text.erase(from, to);
        try {
            s.history.record(static_cast<EditHistory::Kind>(kind), from, std::move(removed),
                             bytes.size(), before, endsGroup);
        } catch (const std::bad_alloc&) {
            // The history keeps `removed` when it fails; put the text back as it was.
            try {
                s.text.insert(from, removed);
                s.text.erase(from + removed.size(), from + removed.size() + bytes.size());
            } catch (const std::bad_alloc&) {
                // The text could not be put back, so the recorded offsets no longer describe it;
                // an undo with them would damage it.
                s.history.clear();
            }
            // Handed on to the outer handler, so that each failure is reported once and in one
            // place.
            throw;
        }
    } catch (const std::bad_alloc&) {
        ShowErrorReport("Out of memory");
        return false;
    }
    s.cursor = s.anchor = from + bytes.size();
    changed(oldCursor, hadSelection);
    emit textChanged(from, to - from, bytes.size());
    return true;
}

void LineEditor::insert(const QString& text)
{
    try {
        const QByteArray bytes = text.toUtf8();
        insertBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), false);
    } catch (const std::bad_alloc&) {
        ShowErrorReport("Out of memory");
    }
}

// Well-formed bytes go in directly; others pass through QString first, which replaces what is
// malformed, so the buffer stays valid.
void LineEditor::insertUtf8(std::string_view utf8)
{
    if (IsValidUtf8(utf8)) {
        insertBytes(utf8, false);
    } else {
        insert(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
}

// With a selection, empty `bytes` still delete it, which is how an empty paste or commit works.
// Without one, empty `bytes` do nothing, so no empty undo step is recorded.
void LineEditor::insertBytes(std::string_view bytes, bool endsGroup)
{
    State& s = *d_;
    if (s.hasSelection()) {
        s.history.separate();
        replace(s.selStart(), s.selEnd(), bytes, int(EditHistory::Kind::Selection), endsGroup);
    } else if (!bytes.empty()) {
        replace(s.cursor, s.cursor, bytes, int(EditHistory::Kind::Typing), endsGroup);
    }
}

// Callers check that there is a selection first. It is set apart in the history, so that undo
// brings back the selected text without the typing before it.
void LineEditor::removeSelection(bool endsGroup)
{
    State& s = *d_;
    s.history.separate();
    const std::size_t from = s.selStart();
    const std::size_t to = s.selEnd();
    if (replace(from, to, {}, int(EditHistory::Kind::Selection), endsGroup)) {
        s.cursor = s.anchor = from;
    }
}

void LineEditor::backspace()
{
    State& s = *d_;
    if (s.hasSelection()) {
        removeSelection(false);
    } else if (s.cursor > 0) {
        // QLineEdit takes back one code point, so a combining mark goes on its own.
        replace(s.prevCodePoint(s.cursor), s.cursor, {}, int(EditHistory::Kind::Backspace), false);
    }
}

void LineEditor::del()
{
    State& s = *d_;
    if (s.hasSelection()) {
        removeSelection(false);
    } else if (s.cursor < s.text.size()) {
        // Deleting forward takes the whole cluster, unlike backspace: before an e with a combining
        // accent this removes all three bytes, while backspace after it removes only the accent's
        // two.
        const std::size_t cursor = s.cursor;
        if (replace(cursor, s.nextGrapheme(cursor), {}, int(EditHistory::Kind::Delete), false)) {
            s.cursor = s.anchor = cursor;
        }
    }
}

void LineEditor::selectAll()
{
    const std::size_t oldCursor = d_->cursor;
    const bool hadSelection = d_->hasSelection();
    if (!d_->text.empty()) {
        d_->history.separate();
    }
    // The cursor goes to the end and the anchor to the start, so a long text scrolls to its end.
    // In an empty text both are 0 and nothing is selected.
    d_->anchor = 0;
    d_->cursor = d_->text.size();
    changed(oldCursor, hadSelection, true);
}

void LineEditor::deselect()
{
    const bool hadSelection = d_->hasSelection();
    d_->anchor = d_->cursor;
    // The cursor stays, so the same position is passed as the old one and only the selection's
    // signal goes out.
    changed(d_->cursor, hadSelection);
}

void LineEditor::cut()
{
    if (d_->hasSelection()) {
        copy();
        del();
    }
}

void LineEditor::copy() const
{
    // Without a selection the clipboard keeps what it had, where setting an empty text would wipe
    // it.
    if (!d_->hasSelection()) {
        return;
    }
    try {
        const std::string text = selectedText();
        QGuiApplication::clipboard()->setText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const std::bad_alloc&) {
        ShowErrorReport("Out of memory");
    }
}

void LineEditor::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void LineEditor::pasteFrom(int mode)
{
    try {
        const QString clip =
            QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(mode));
        // An empty clipboard with a selection deletes the selection; with neither, nothing is done
        // and the history is left as it was.
        if (!clip.isEmpty() || d_->hasSelection()) {
            // Separated on both sides, so a paste is undone on its own, joined neither to the
            // typing before it nor to what follows.
            d_->history.separate();
            const QByteArray bytes = clip.toUtf8();
            insertBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), true);
            d_->history.separate();
        }
    } catch (const std::bad_alloc&) {
        ShowErrorReport("Out of memory");
    }
}

void LineEditor::undo()
{
    State& s = *d_;
    if (!s.history.canUndo()) {
        return;
    }
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    const std::size_t oldSize = s.text.size();
    try {
        // The history changes the text itself and returns where the anchor and cursor belong. They
        // are limited to the text's size, since an offset past the end would break every later
        // read.
        const EditHistory::Caret caret = s.history.undo(s.text);
        s.anchor = std::min(caret.anchor, s.text.size());
        s.cursor = std::min(caret.cursor, s.text.size());
    } catch (const std::bad_alloc&) {
        // A step that failed may have been applied in part, so the rest of the history can no
        // longer be relied on to fit the text; the cursor is kept within whatever size the text
        // has now.
        s.history.clear();
        s.cursor = s.anchor = std::min(s.cursor, s.text.size());
        ShowErrorReport("Out of memory");
    }
    changed(oldCursor, hadSelection);
    // Reported as a replacement of the whole text, since the span that the step touched is not
    // known here; listeners must not take the sizes for the extent of the edit.
    emit textChanged(0, oldSize, s.text.size());
}

void LineEditor::redo()
{
    State& s = *d_;
    if (!s.history.canRedo()) {
        return;
    }
    const std::size_t oldCursor = s.cursor;
    const bool hadSelection = s.hasSelection();
    const std::size_t oldSize = s.text.size();
    try {
        // The mirror of undo, with the same limits on the returned offsets and the same giving up
        // of the history when memory runs out.
        const EditHistory::Caret caret = s.history.redo(s.text);
        s.anchor = std::min(caret.anchor, s.text.size());
        s.cursor = std::min(caret.cursor, s.text.size());
    } catch (const std::bad_alloc&) {
        s.history.clear();
        s.cursor = s.anchor = std::min(s.cursor, s.text.size());
        ShowErrorReport("Out of memory");
    }
    changed(oldCursor, hadSelection);
    emit textChanged(0, oldSize, s.text.size());
}

void LineEditor::clear()
{
    // Goes through a selection and an ordinary delete, so that, unlike setText with an empty
    // string, it can be undone. An empty text stays untouched.
    selectAll();
    del();
}

// --- events ---

bool LineEditor::handlesKey(QKeyEvent* event) const
{
    // Must list each standard key that keyPressEvent acts on. One missing here would go to a
    // shortcut of the window with the same keys and never reach the field.
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::SelectAll,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::Backspace,
    };
    for (QKeySequence::StandardKey key : keys) {
        if (event->matches(key)) {
            return true;
        }
    }
    if (event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        return true;
    }
    return acceptsText(event);
}

bool LineEditor::acceptsText(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.at(0);
    // Format characters, such as the zero-width joiner, are let through before the modifiers are
    // looked at, since some keyboard layouts produce them with Ctrl held.
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl alone or with Shift means a command, not text. Ctrl with Alt is not refused, because
    // Windows reports AltGr that way and many layouts type characters with it. The keypad flag is
    // removed first, or these comparisons would miss keypad keys.
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) {
        return true;
    }
    // Half of a surrogate pair does not count as printable, so characters beyond U+FFFF, such as
    // emoji, are recognised as a pair here.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

bool LineEditor::event(QEvent* event)
{
    // Qt sends this before it looks for shortcuts; accepting it claims the key, which then arrives
    // as an ordinary key press.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handlesKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LineEditor::keyPressEvent(QKeyEvent* event)
{
    State& s = *d_;
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    // Accepted in advance and ignored again in the branches that do nothing with the key, so that
    // an unused key travels on to the parent.
    event->accept();
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        event->ignore(); // no default action here: the form's buttons are not defaults
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the primary selection where the platform has one; any other
        // paste key uses the clipboard.
        const bool primary = QGuiApplication::clipboard()->supportsSelection() &&
                             event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             event->key() == Qt::Key_Insert;
        pasteFrom(primary ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // At the end of the text nothing is done, so neither the clipboard nor an existing
        // selection is lost. Otherwise the removed part is copied first and can be pasted back.
        if (s.cursor < s.text.size()) {
            s.anchor = s.cursor;
            s.cursor = s.text.size();
            copy();
            del();
        }
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        if (!s.text.empty()) {
            s.anchor = 0;
            s.cursor = s.text.size();
            copy();
            del();
        }
    } else if (event->matches(QKeySequence::MoveToStartOfLine) ||
               event->matches(QKeySequence::MoveToStartOfBlock) ||
               event->matches(QKeySequence::MoveToStartOfDocument)) {
        moveCursor(0, false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine) ||
               event->matches(QKeySequence::MoveToEndOfBlock) ||
               event->matches(QKeySequence::MoveToEndOfDocument)) {
        moveCursor(s.text.size(), false);
    } else if (event->matches(QKeySequence::SelectStartOfLine) ||
               event->matches(QKeySequence::SelectStartOfBlock) ||
               event->matches(QKeySequence::SelectStartOfDocument)) {
        moveCursor(0, true);
    } else if (event->matches(QKeySequence::SelectEndOfLine) ||
               event->matches(QKeySequence::SelectEndOfBlock) ||
               event->matches(QKeySequence::SelectEndOfDocument)) {
        moveCursor(s.text.size(), true);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        // With a selection a plain arrow only drops it and goes to its edge on that side. The keys
        // are visual and the offsets logical, so in a right-to-left field next means backwards.
        if (s.hasSelection()) {
            moveCursor(ltr ? s.selEnd() : s.selStart(), false);
        } else {
            moveCursor(ltr ? s.nextGrapheme(s.cursor) : s.prevGrapheme(s.cursor), false);
        }
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        moveCursor(ltr ? s.nextGrapheme(s.cursor) : s.prevGrapheme(s.cursor), true);
    } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
        if (s.hasSelection()) {
            moveCursor(ltr ? s.selStart() : s.selEnd(), false);
        } else {
            moveCursor(ltr ? s.prevGrapheme(s.cursor) : s.nextGrapheme(s.cursor), false);
        }
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        moveCursor(ltr ? s.prevGrapheme(s.cursor) : s.nextGrapheme(s.cursor), true);
    } else if (event->matches(QKeySequence::MoveToNextWord)) {
        moveCursor(ltr ? s.nextWord(s.cursor) : s.prevWord(s.cursor), false);
    } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
        moveCursor(ltr ? s.prevWord(s.cursor) : s.nextWord(s.cursor), false);
    } else if (event->matches(QKeySequence::SelectNextWord)) {
        moveCursor(ltr ? s.nextWord(s.cursor) : s.prevWord(s.cursor), true);
    } else if (event->matches(QKeySequence::SelectPreviousWord)) {
        moveCursor(ltr ? s.prevWord(s.cursor) : s.nextWord(s.cursor), true);
    } else if (event->matches(QKeySequence::Delete)) {
        del();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!s.hasSelection()) {
            moveCursor(s.nextWord(s.cursor), true);
        }
        if (s.hasSelection()) {
            del();
        }
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!s.hasSelection()) {
            moveCursor(s.prevWord(s.cursor), true);
        }
        // At the start of the text there is no word to select, and del() without a selection would
        // remove the character after the cursor instead.
        if (s.hasSelection()) {
            del();
        }
    } else if (event->matches(QKeySequence::Backspace) ||
               (event->key() == Qt::Key_Backspace &&
                !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))) {
        backspace();
    } else if (acceptsText(event)) {
        insert(event->text());
    } else {
        event->ignore();
    }
}

void LineEditor::mousePressEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!s.preedit.isEmpty()) {
        // The unfinished input is committed before the point is looked up, since committing may
        // change the text that the position refers to.
        QGuiApplication::inputMethod()->commit();
    }
    // The selection and cursor stay as they are, for the context menu acts on them.
    if (event->button() == Qt::RightButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Third click of a triple click. Returning here keeps the move below from collapsing the
    // selection again, and leaves mouseSelecting off.
    if (s.tripleClickTimer.isActive() &&
        (pos - s.tripleClickPos).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    moveCursor(positionAt(pos), mark);
    s.mouseSelecting = event->button() == Qt::LeftButton;
}

void LineEditor::mouseMoveEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    moveCursor(positionAt(pos), true);
    // Past an edge the view keeps scrolling while the pointer stays there.
    const QRect line = lineRect();
    // Moves arrive only while the pointer moves, so outside the line a timer takes over: every 100
    // ms timerEvent moves the cursor on by one cluster, and the view follows it.
    s.autoScrollDirection = pos.x() < line.left() ? -1 : pos.x() > line.right() ? 1 : 0;
    if (s.autoScrollDirection != 0 && s.mouseSelecting) {
        if (!s.autoScrollTimer.isActive()) {
            s.autoScrollTimer.start(100, this);
        }
    } else {
        s.autoScrollTimer.stop();
    }
}

void LineEditor::mouseReleaseEvent(QMouseEvent* event)
{
    State& s = *d_;
    s.autoScrollTimer.stop();
    s.mouseSelecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        if (event->button() == Qt::LeftButton) {
            offerSelection();
        } else if (event->button() == Qt::MiddleButton) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
    }
}

void LineEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    State& s = *d_;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    const std::size_t position = positionAt(pos);
    // As QLineEdit: the word (or run of separators) around the position, without the spaces
    // after it.
    std::size_t next = s.nextCodePoint(position);
    // Searching back from one character further on finds the start of the word even when the click
    // is at its first letter. In "foo bar" a click at 1 gives start 0; nextWord gives 4, and
    // dropping the space leaves 3.
    const std::size_t start = s.prevWord(next);
    moveCursor(start, false);
    std::size_t end = s.nextWord(start);
    // Stops at the clicked position, so a double click among spaces does not pull the end back
    // before it.
    while (end > position && end > 0 && IsSpace(DecodeAt(s.text, s.prevCodePoint(end)).first)) {
        end = s.prevCodePoint(end);
    }
    moveCursor(end, true);
    s.tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    s.tripleClickPos = pos;
}

void LineEditor::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Arriving by keyboard selects everything, ready to be typed over. A click does not, since its
    // press sets the cursor, and neither does a return to the window, which keeps the selection it
    // had.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !d_->hasSelection()) {
        selectAll();
    }
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    d_->cursorOn = true;
    // A flash time of 0 means that the cursor should not blink: no timer runs and it stays on. A
    // value of 1 would give a timer with interval 0, firing without pause.
    if (flashTime >= 2) {
        d_->blinkTimer.start(flashTime / 2, this);
    }
    update();
    QWidget::focusInEvent(event);
}

void LineEditor::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // The selection survives a switch to another window and the opening of a popup; otherwise the
    // field's own context menu would find nothing to cut or copy.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        deselect();
    }
    d_->blinkTimer.stop();
    d_->autoScrollTimer.stop();
    d_->cursorOn = false;
    update();
    QWidget::focusOutEvent(event);
}

void LineEditor::timerEvent(QTimerEvent* event)
{
    State& s = *d_;
    if (event->timerId() == s.blinkTimer.timerId()) {
        s.cursorOn = !s.cursorOn;
        // Repaints only the cursor's strip, so an idle field with the focus costs little at each
        // blink.
        update(cursorRectangle());
    } else if (event->timerId() == s.tripleClickTimer.timerId()) {
        s.tripleClickTimer.stop();
    } else if (event->timerId() == s.autoScrollTimer.timerId()) {
        if (s.autoScrollDirection > 0) {
            moveCursor(s.nextGrapheme(s.cursor), true);
        } else if (s.autoScrollDirection < 0) {
            moveCursor(s.prevGrapheme(s.cursor), true);
        }
    } else {
        QWidget::timerEvent(event);
    }
}

void LineEditor::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Pixel widths or directions have changed while the byte offsets have not, so the scroll
        // is worked out anew. updateGeometry follows because the size hints depend on the font and
        // style.
        updateScroll();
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
    // A narrower line may have left the cursor outside, and a wider one may show a gap after the
    // text.
    updateScroll();
    QWidget::resizeEvent(event);
}

void LineEditor::contextMenuEvent(QContextMenuEvent* event)
{
    State& s = *d_;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool showShortcuts =
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus();
    auto label = [showShortcuts](const char* text, QKeySequence::StandardKey key) {
        // Looked up in QLineEdit's context, so that Qt's own translations supply the words; the
        // strings must match Qt's exactly for that. The part after a tab is what a menu shows in
        // its shortcut column.
        QString result = QCoreApplication::translate("QLineEdit", text);
        const QKeySequence sequence(key);
        if (showShortcuts && key != QKeySequence::UnknownKey && !sequence.isEmpty()) {
            result += u'\t' + sequence.toString(QKeySequence::NativeText);
        }
        return result;
    };
    QAction* action = menu->addAction(label("&Undo", QKeySequence::Undo), this, &LineEditor::undo);
    action->setEnabled(s.history.canUndo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    action = menu->addAction(label("&Redo", QKeySequence::Redo), this, &LineEditor::redo);
    action->setEnabled(s.history.canRedo());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    menu->addSeparator();
    action = menu->addAction(label("Cu&t", QKeySequence::Cut), this, &LineEditor::cut);
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
    action = menu->addAction(label("&Copy", QKeySequence::Copy), this, &LineEditor::copy);
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    action = menu->addAction(label("&Paste", QKeySequence::Paste), this, &LineEditor::paste);
    action->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    action = menu->addAction(label("Delete", QKeySequence::UnknownKey), this, [this] {
        // Checked again when chosen: the menu does not block, and the selection may have gone
        // since the entry was enabled.
        if (d_->hasSelection()) {
            removeSelection(true);
        }
    });
    action->setEnabled(s.hasSelection());
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    menu->addSeparator();
    action =
        menu->addAction(label("Select All", QKeySequence::SelectAll), this, &LineEditor::selectAll);
    action->setEnabled(!s.text.empty() && !(s.selStart() == 0 && s.selEnd() == s.text.size()));
    action->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->popup(event->globalPos());
}

// The window of text offered to input methods: about kSurroundBytes on each side of the cursor.
std::pair<std::size_t, std::size_t> LineEditor::surroundingWindow() const
{
    // For a cursor at 5000 this is 4488 to 5512, each end moved outwards to a character boundary
    // if needed. Positions exchanged with the input method count UTF-16 units from the start of
    // this window, so queries and events have to use the same one.
    const State& s = *d_;
    const std::size_t from = s.cursor > kSurroundBytes ? s.snapBack(s.cursor - kSurroundBytes) : 0;
    const std::size_t to = s.snapForward(std::min(s.text.size(), s.cursor + kSurroundBytes));
    return {from, to};
}

void LineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    State& s = *d_;
    // Taken before the commit changes the text, because the replacement's offsets refer to the
    // text that the input method was last shown.
    const auto [from, to] = surroundingWindow();
    const Slice window(s.text, from, to);
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // The start is relative to the cursor: with the cursor at unit 10, a start of -3 and a
            // length of 3 cover units 7 to 10. byteOf keeps both ends inside the window. Selecting
            // the range lets the insert below replace it, even by nothing.
            const int start = window.unitOf(s.cursor) + event->replacementStart();
            const std::size_t a = window.byteOf(start);
            const std::size_t b = window.byteOf(start + event->replacementLength());
            s.anchor = a;
            s.cursor = b;
        }
        insert(event->commitString());
    }
    s.preedit = event->preeditString();
    // By default the cursor stands after the preedit text; a Cursor attribute moves it, and one of
    // length 0 hides it.
    s.preeditCursor = s.preedit.size();
    s.preeditCursorVisible = true;
    s.preeditFormats.clear();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            s.preeditCursor = attribute.start;
            s.preeditCursorVisible = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) {
                s.preeditFormats.append({attribute.start, attribute.length, format});
            }
        } else if (attribute.type == QInputMethodEvent::Selection && s.preedit.isEmpty()) {
            // The window is taken anew, since a commit in the same event may have changed the text
            // and moved the cursor. A selection is set only without preedit text.
            const Slice current(s.text, surroundingWindow().first, surroundingWindow().second);
            setSelection(current.byteOf(attribute.start),
                         current.byteOf(attribute.start + attribute.length));
        }
    }
    update();
    updateMicroFocus();
}

QVariant LineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const State& s = *d_;
    // The answers that need no surrounding text come first, so that these queries do not decode a
    // window.
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(cursorRectangle());
    case Qt::ImAnchorRectangle:
        return QRectF(characterRect(s.anchor));
    case Qt::ImFont:
        return font();
    case Qt::ImHints:
        return int(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    case Qt::ImMaximumTextLength:
        // An invalid value stands for no limit on the length.
        return QVariant();
    default:
        break;
    }
    const auto [from, to] = surroundingWindow();
    const Slice window(s.text, from, to);
    switch (query) {
    case Qt::ImSurroundingText:
        return window.text;
    case Qt::ImCursorPosition:
        return window.unitOf(s.cursor);
    case Qt::ImAnchorPosition:
        // The anchor of a large selection can lie far outside the window; it is then reported at
        // the window's edge, so that it stays a valid index into the text offered.
        return window.unitOf(std::clamp(s.anchor, from, to));
    case Qt::ImCurrentSelection:
        return window.text.mid(window.unitOf(std::clamp(s.selStart(), from, to)),
                               window.unitOf(std::clamp(s.selEnd(), from, to)) -
                                   window.unitOf(std::clamp(s.selStart(), from, to)));
    case Qt::ImTextBeforeCursor:
        return window.text.left(window.unitOf(s.cursor));
    case Qt::ImTextAfterCursor:
        return window.text.mid(window.unitOf(s.cursor));
    default:
        return QWidget::inputMethodQuery(query);
    }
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

    const QRect line = lineRect();
    const std::size_t end = sliceEnd();
    const Slice slice(s.text, s.viewAnchor, end);
    QTextLayout layout;
    // Set before LayOut, so that the preedit text is laid out as part of the line and pushes the
    // text after it aside. It takes part only when the cursor is in the slice.
    if (!s.preedit.isEmpty() && s.cursor >= slice.from && s.cursor <= slice.to) {
        layout.setPreeditArea(slice.unitOf(s.cursor), s.preedit);
    }
    LayOut(layout, slice.text, font(), layoutDirection());
    const QFontMetrics fm = fontMetrics();
    const QTextLine textLine = layout.lineAt(0);
    // Characters from a fallback font can make the line's ascent larger than the field's own.
    // Starting higher by the difference keeps the baseline still: with ascents 15 and 12 the line
    // starts 3 pixels up.
    const QPointF topLeft(line.x() - s.hscroll, line.y() - (textLine.ascent() - fm.ascent()));

    QList<QTextLayout::FormatRange> selections;
    // Only the part of the selection inside the slice is converted to units; one that covers
    // megabytes costs no more than what is in view.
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
        // An input method that sends no formats still gets its preedit text underlined, so that
        // the user can tell it from text already committed.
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

    // Needs the focus, the blink's visible phase and, during preedit, the input method's consent.
    // With a selection the style decides whether a cursor is shown as well.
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
