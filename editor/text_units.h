#pragma once

// The characters, grapheme clusters and words of a line editor's UTF-8 text, as free functions
// over a TextBuffer, and a slice of it read as a QString. Positions are byte offsets on
// character boundaries; the buffer holds valid UTF-8. Each function reads only the bytes
// around its position (a cluster is looked for within kClusterBytes), so none costs more with
// a longer text, except a word move over a word that long.

#include "editor/text_buffer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

namespace line_editor_detail {

inline constexpr std::size_t kClusterBytes = 64; // window for grapheme cluster boundaries

inline bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The code point that starts at `pos` < text.size() and its length in bytes.
std::pair<char32_t, std::size_t> DecodeAt(const TextBuffer& text, std::size_t pos);

// Characters at which QLineEdit's word moves stop, as its text layout defines them, and the
// spaces they skip.
bool IsWordSeparator(char32_t c);
bool IsSpace(char32_t c);

// The boundary of the code point before `pos` and after it (clamped to the text).
std::size_t PreviousCodePoint(const TextBuffer& text, std::size_t pos);
std::size_t NextCodePoint(const TextBuffer& text, std::size_t pos);

// The grapheme cluster boundary after `pos` and before it, as QTextBoundaryFinder finds them.
std::size_t NextGrapheme(const TextBuffer& text, std::size_t pos);
std::size_t PreviousGrapheme(const TextBuffer& text, std::size_t pos);

// QLineEdit's word moves: over a run of separators or of other non-space characters, then
// over the spaces that follow (or, backwards, first over the spaces before).
std::size_t NextWord(const TextBuffer& text, std::size_t pos);
std::size_t PreviousWord(const TextBuffer& text, std::size_t pos);

// The bytes [from, to) of a buffer as a QString, with the byte offset of each UTF-16 unit.
struct Slice {
    std::size_t from = 0;
    std::size_t to = 0;
    QString text;
    std::vector<std::size_t> byteOfUnit; // one per unit, and `to` at the end

    Slice() = default;
    // Reads the bytes [first, last), both on character boundaries. Cost: their length.
    Slice(const TextBuffer& buffer, std::size_t first, std::size_t last);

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

} // namespace line_editor_detail
