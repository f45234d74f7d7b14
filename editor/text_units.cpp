// Layout: none of its own; everything reads the TextBuffer it is given. Invariant: every
// position returned is a character boundary within the text.

#include "editor/text_units.h"

#include "editor/utf8.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace line_editor_detail {

// Goes sequence by sequence: the lead byte fixes the length and the range allowed for the second
// byte, and any bytes after that need only be continuation bytes. Empty input is valid.
bool IsValidUtf8(std::string_view bytes)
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
            // After E0 a second byte below A0 would spell a value that fits two bytes (E0 9F BF
            // would be U+07FF); after ED one above 9F would reach the surrogates, which start at
            // U+D800.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // F0 90 starts at U+10000, the first value that needs four bytes; F4 8F ends at
            // U+10FFFF, the last code point.
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A stray continuation byte, C0 or C1 (which could only start overlongs), or F5 and
            // above.
            return false;
        }
        // Must come before the reads below, which index up to i + length - 1.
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

// Trusts the lead byte and checks nothing, so `pos` must be on a character boundary.
std::pair<char32_t, std::size_t> DecodeAt(const TextBuffer& text, std::size_t pos)
{
    const auto c = static_cast<unsigned char>(text.at(pos));
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Keeps the reads below inside the text when a sequence is cut short by its end.
    length = std::min(length, text.size() - pos);
    char32_t value = length == 1   ? c
                     : length == 2 ? (c & 0x1F)
                     : length == 3 ? (c & 0x0F)
                                   : (c & 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (static_cast<unsigned char>(text.at(pos + k)) & 0x3F);
    }
    return {value, length};
}

// The underscore is not among them, so foo_bar is one word.
bool IsWordSeparator(char32_t c)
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

bool IsSpace(char32_t c)
{
    return QChar::isSpace(c);
}

namespace {

// Whether QLineEdit lays `c` out as a space: it shows control characters other than the tab,
// the line and paragraph separators and the object replacement character as spaces, and its
// cursor moves over what it shows. The editor draws pictures for them but moves as it does.
bool ShownAsSpace(char32_t c)
{
    return (c < 0x20 && c != '\t') || c == 0x2028 || c == 0x2029 || c == 0xFFFC;
}

bool IsSpaceInLayout(char32_t c)
{
    return IsSpace(c) || ShownAsSpace(c);
}

// `text` with the characters that QLineEdit shows as spaces replaced by spaces, unit for unit.
QString AsLaidOut(QString text)
{
    // One unit replaces one unit, so boundaries found in the result still index Slice::byteOfUnit.
    // A CR LF pair becomes two spaces and so two cursor steps, not one cluster.
    for (QChar& c : text) {
        if (ShownAsSpace(c.unicode())) {
            c = u' ';
        }
    }
    return text;
}

} // namespace

std::size_t PreviousCodePoint(const TextBuffer& text, std::size_t pos)
{
    // pos - 1 is the last byte of the character before, and snapBack steps from there to its lead
    // byte.
    return pos == 0 ? 0 : text.snapBack(pos - 1);
}

std::size_t NextCodePoint(const TextBuffer& text, std::size_t pos)
{
    return pos >= text.size() ? text.size() : text.snapForward(pos + 1);
}

std::size_t NextGrapheme(const TextBuffer& text, std::size_t pos)
{
    if (pos >= text.size()) {
        return text.size();
    }
    // snapForward keeps the window from ending inside a character; a cluster longer than the
    // window is cut at its end.
    const Slice slice(text, pos, text.snapForward(pos + kClusterBytes));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, AsLaidOut(slice.text));
    finder.setPosition(0);
    const qsizetype next = finder.toNextBoundary();
    // Falling back to one code point makes the move advance even when the finder reports no
    // boundary.
    return next <= 0 ? NextCodePoint(text, pos) : slice.byteOf(int(next));
}

std::size_t PreviousGrapheme(const TextBuffer& text, std::size_t pos)
{
    if (pos == 0) {
        return 0;
    }
    // The comparison keeps the unsigned subtraction from wrapping near the start of the text.
    const std::size_t from = pos > kClusterBytes ? text.snapBack(pos - kClusterBytes) : 0;
    const Slice slice(text, from, pos);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, AsLaidOut(slice.text));
    finder.setPosition(slice.text.size());
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? PreviousCodePoint(text, pos) : slice.byteOf(int(previous));
}

// In "ab, cd" the stops from 0 are 2, 4 and 6. From a space neither run loop moves, and just the
// spaces are skipped.
std::size_t NextWord(const TextBuffer& text, std::size_t pos)
{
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
        while (pos < n && !IsSpaceInLayout(at(pos).first) && !IsWordSeparator(at(pos).first)) {
            pos += at(pos).second;
        }
    }
    while (pos < n && IsSpaceInLayout(at(pos).first)) {
        pos += at(pos).second;
    }
    return pos;
}

std::size_t PreviousWord(const TextBuffer& text, std::size_t pos)
{
    // At 0 this would give the first character again, so each call is preceded by a test of pos >
    // 0.
    auto before = [&](std::size_t p) { return DecodeAt(text, PreviousCodePoint(text, p)).first; };
    while (pos > 0 && IsSpaceInLayout(before(pos))) {
        pos = PreviousCodePoint(text, pos);
    }
    // In "ab, cd" the stops from 6 are 4, 2 and 0.
    if (pos > 0 && IsWordSeparator(before(pos))) {
        pos = PreviousCodePoint(text, pos);
        while (pos > 0 && IsWordSeparator(before(pos))) {
            pos = PreviousCodePoint(text, pos);
        }
    } else {
        while (pos > 0 && !IsSpaceInLayout(before(pos)) && !IsWordSeparator(before(pos))) {
            pos = PreviousCodePoint(text, pos);
        }
    }
    return pos;
}

// Builds the unit-to-byte table in one pass: for "a" and a four-byte character at bytes 10 to 15
// it is 10, 11, 11, 15.
Slice::Slice(const TextBuffer& buffer, std::size_t first, std::size_t last) : from(first), to(last)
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
            // Both halves of a surrogate pair map to the lead byte, so byteOf() does not land
            // inside the sequence.
            byteOfUnit.push_back(i);
        }
    }
    // The end entry lets byteOf() answer for a cluster that reaches the end of the slice.
    byteOfUnit.push_back(last);
    // Only valid UTF-8 is ever stored, so the units match; stay in range regardless.
    byteOfUnit.resize(static_cast<std::size_t>(text.size()) + 1, last);
}

} // namespace line_editor_detail
