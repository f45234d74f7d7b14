#pragma once

// What the line editor's files share: its state and the helpers over its text. Private to
// editor/line_editor*.cpp.
//
// State: the text (a gap buffer of UTF-8), the cursor and the selection's anchor (byte
// offsets on character boundaries; the selection is [min, max) of the two), the undo history,
// and the view: `viewAnchor` is the first byte laid out, and `hscroll` the pixels of the text
// from there that lie left of the visible line. Nothing before viewAnchor is ever measured.
//
// Invariant: viewAnchor is a character boundary within the text; at every paint the cursor is
// in view, placed by QLineEdit's own scrolling rules (scrollDirty says they must run). A text
// of up to kWholeBytes is laid out whole (viewAnchor 0, hscroll in whole pixels as QLineEdit
// keeps it); a longer one only from viewAnchor, which follows the view so that hscroll stays
// below kMaxScroll. A cursor that leaves the laid-out slice (End, Home, a paste, a click after
// scrolling) re-anchors the view around itself. A cursor at the start of a mark shows as much
// of the mark as fits to its right.

#include "editor/control_pictures.h"
#include "editor/edit_history.h"
#include "editor/line_editor.h"
#include "editor/text_buffer.h"
#include "editor/utf8.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QBasicTimer>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace line_editor_detail {

inline constexpr std::size_t kWholeBytes = 2048;   // a text this short is laid out whole
inline constexpr std::size_t kNearBytes = 2048;    // farther than this from the view is a far jump
inline constexpr std::size_t kClusterBytes = 64;   // window for grapheme cluster boundaries
inline constexpr std::size_t kSurroundBytes = 512; // text offered to input methods on each side
inline constexpr qreal kMaxScroll = 256;           // pixels of hscroll before the view re-anchors
inline constexpr int kVerticalMargin = 1;          // as QLineEdit's
inline constexpr int kHorizontalMargin = 2;

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `lead` starts.
inline std::size_t Utf8LengthOf(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Whether `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
inline bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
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
inline std::pair<char32_t, std::size_t> DecodeAt(const TextBuffer& text, std::size_t pos)
{
    const auto c = static_cast<unsigned char>(text.at(pos));
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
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
inline bool IsWordSeparator(char32_t c)
{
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

inline bool IsSpace(char32_t c)
{
    return QChar::isSpace(c);
}

// Whether QLineEdit lays `c` out as a space: it shows control characters other than the tab,
// the line and paragraph separators and the object replacement character as spaces, and its
// cursor moves over what it shows. The editor draws pictures for them but moves as it does.
inline bool ShownAsSpace(char32_t c)
{
    return (c < 0x20 && c != '\t') || c == 0x2028 || c == 0x2029 || c == 0xFFFC;
}

inline bool IsSpaceInLayout(char32_t c)
{
    return IsSpace(c) || ShownAsSpace(c);
}

// `text` with the characters that QLineEdit shows as spaces replaced by spaces, unit for unit.
inline QString AsLaidOut(QString text)
{
    for (QChar& c : text) {
        if (ShownAsSpace(c.unicode())) {
            c = u' ';
        }
    }
    return text;
}

// The bytes [from, to) of a buffer as a QString, with the byte offset of each UTF-16 unit.
struct Slice {
    std::size_t from = 0;
    std::size_t to = 0;
    QString text;
    std::vector<std::size_t> byteOfUnit; // one per unit, and `to` at the end

    Slice(const TextBuffer& buffer, std::size_t first, std::size_t last) : from(first), to(last)
    {
        const std::string bytes = buffer.read(first, last);
        text = FromUtf8(bytes);
        byteOfUnit.reserve(static_cast<std::size_t>(text.size()) + 1);
        for (std::size_t i = first; i < last; ++i) {
            const char c = bytes[i - first];
            if (IsContinuation(c)) {
                continue;
            }
            byteOfUnit.push_back(i);
            if (static_cast<unsigned char>(c) >= 0xF0) {
                byteOfUnit.push_back(i);
            }
        }
        byteOfUnit.push_back(last);
        // Only valid UTF-8 is ever stored, so the units match; stay in range regardless.
        byteOfUnit.resize(static_cast<std::size_t>(text.size()) + 1, last);
    }

    int unitOf(std::size_t byte) const
    {
        const auto it =
            std::lower_bound(byteOfUnit.begin(), byteOfUnit.end(), std::clamp(byte, from, to));
        return static_cast<int>(it - byteOfUnit.begin());
    }
    std::size_t byteOf(int unit) const
    {
        return byteOfUnit[static_cast<std::size_t>(std::clamp(unit, 0, int(text.size())))];
    }
};

// A one-line layout of `text` as QLineEdit lays out its text, with `preedit` shown at the unit
// `preeditAt` when there is one.
inline void LayOut(QTextLayout& layout, const QString& text, const QFont& font,
                   Qt::LayoutDirection direction, int preeditAt = -1,
                   const QString& preedit = QString())
{
    layout.setText(WithControlPictures(text));
    if (preeditAt >= 0 && !preedit.isEmpty()) {
        layout.setPreeditArea(preeditAt, preedit);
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

// The primary selection offered on X11: the bytes [from, to) of the editor's text, selected
// when QLineEdit would have copied them (at the end of a key, a click or an undo), read only
// when another program asks, so selecting costs no copy. Before the text changes, the editor
// keeps their copy here, as a copying line edit would have kept it.
class SelectionMimeData : public QMimeData {
public:
    SelectionMimeData(LineEditor* editor, std::size_t from, std::size_t to)
        : editor_(editor), from_(from), to_(to)
    {
    }

    bool live() const { return !editor_.isNull(); }
    std::size_t from() const { return from_; }
    std::size_t to() const { return to_; }
    void offer(std::size_t from, std::size_t to)
    {
        from_ = from;
        to_ = to;
    }
    void keep(std::string text)
    {
        kept_ = std::move(text);
        editor_ = nullptr;
    }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != QLatin1String("text/plain")) {
            return {};
        }
        const std::string text = editor_.isNull() ? kept_ : editor_->buffer().read(from_, to_);
        if (type.id() == QMetaType::QByteArray) {
            return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
        return FromUtf8(text);
    }

private:
    QPointer<LineEditor> editor_;
    std::size_t from_ = 0;
    std::size_t to_ = 0;
    std::string kept_;
};

} // namespace line_editor_detail

struct LineEditor::State {
    TextBuffer text;
    EditHistory history;
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    std::size_t viewAnchor = 0;
    qreal hscroll = 0;
    bool scrollDirty = false; // the cursor or text changed since the view was placed

    std::vector<TextMark> marks; // snapped into the text; cleared by every change of it

    QString preedit;
    int preeditCursor = 0;
    bool preeditCursorVisible = true;
    QList<QTextLayout::FormatRange> preeditFormats;

    QPointer<line_editor_detail::SelectionMimeData>
        offered; // the primary selection, while the clipboard has it
    QBasicTimer blinkTimer;
    bool cursorOn = false; // the blink phase
    QBasicTimer tripleClickTimer;
    QPoint tripleClickPos;
    QBasicTimer autoScrollTimer;
    int autoScrollDirection = 0;
    bool mouseSelecting = false;

    // The end of the longest mark that starts at `pos`, or `pos` when none does.
    std::size_t markedUpTo(std::size_t pos) const
    {
        std::size_t end = pos;
        for (const TextMark& mark : marks) {
            if (mark.begin == pos) {
                end = std::max(end, mark.end);
            }
        }
        return end;
    }

    // Ends a preedit that the input method did not take back when asked to commit it, as
    // QLineEdit does before the cursor moves; whether there was one.
    bool dropPreedit()
    {
        if (preedit.isEmpty()) {
            return false;
        }
        preedit.clear();
        preeditCursor = 0;
        preeditFormats.clear();
        scrollDirty = true;
        return true;
    }

    std::size_t selStart() const { return std::min(cursor, anchor); }
    std::size_t selEnd() const { return std::max(cursor, anchor); }
    bool hasSelection() const { return cursor != anchor; }

    std::size_t snapBack(std::size_t pos) const { return text.snapBack(pos); }
    std::size_t snapForward(std::size_t pos) const { return text.snapForward(pos); }
    std::size_t prevCodePoint(std::size_t pos) const { return pos == 0 ? 0 : snapBack(pos - 1); }
    std::size_t nextCodePoint(std::size_t pos) const
    {
        return pos >= text.size() ? text.size() : snapForward(pos + 1);
    }

    std::size_t nextGrapheme(std::size_t pos) const
    {
        if (pos >= text.size()) {
            return text.size();
        }
        const line_editor_detail::Slice slice(text, pos,
                                              snapForward(pos + line_editor_detail::kClusterBytes));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   line_editor_detail::AsLaidOut(slice.text));
        finder.setPosition(0);
        const qsizetype next = finder.toNextBoundary();
        return next <= 0 ? nextCodePoint(pos) : slice.byteOf(int(next));
    }
    std::size_t prevGrapheme(std::size_t pos) const
    {
        if (pos == 0) {
            return 0;
        }
        const std::size_t from = pos > line_editor_detail::kClusterBytes
                                     ? snapBack(pos - line_editor_detail::kClusterBytes)
                                     : 0;
        const line_editor_detail::Slice slice(text, from, pos);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   line_editor_detail::AsLaidOut(slice.text));
        finder.setPosition(slice.text.size());
        const qsizetype previous = finder.toPreviousBoundary();
        return previous < 0 ? prevCodePoint(pos) : slice.byteOf(int(previous));
    }

    // QLineEdit's word moves: over a run of separators or of other non-space characters,
    // then over the spaces that follow (or, backwards, first over the spaces before).
    std::size_t nextWord(std::size_t pos) const
    {
        const std::size_t n = text.size();
        if (pos >= n) {
            return pos;
        }
        auto at = [&](std::size_t p) { return line_editor_detail::DecodeAt(text, p); };
        if (line_editor_detail::IsWordSeparator(at(pos).first)) {
            pos += at(pos).second;
            while (pos < n && line_editor_detail::IsWordSeparator(at(pos).first)) {
                pos += at(pos).second;
            }
        } else {
            while (pos < n && !line_editor_detail::IsSpaceInLayout(at(pos).first) &&
                   !line_editor_detail::IsWordSeparator(at(pos).first)) {
                pos += at(pos).second;
            }
        }
        while (pos < n && line_editor_detail::IsSpaceInLayout(at(pos).first)) {
            pos += at(pos).second;
        }
        return pos;
    }
    std::size_t prevWord(std::size_t pos) const
    {
        auto before = [&](std::size_t p) {
            return line_editor_detail::DecodeAt(text, prevCodePoint(p)).first;
        };
        while (pos > 0 && line_editor_detail::IsSpaceInLayout(before(pos))) {
            pos = prevCodePoint(pos);
        }
        if (pos > 0 && line_editor_detail::IsWordSeparator(before(pos))) {
            pos = prevCodePoint(pos);
            while (pos > 0 && line_editor_detail::IsWordSeparator(before(pos))) {
                pos = prevCodePoint(pos);
            }
        } else {
            while (pos > 0 && !line_editor_detail::IsSpaceInLayout(before(pos)) &&
                   !line_editor_detail::IsWordSeparator(before(pos))) {
                pos = prevCodePoint(pos);
            }
        }
        return pos;
    }
};
