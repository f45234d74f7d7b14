#pragma once

// The text of a line editor: UTF-8 bytes in a gap buffer, so that typing or deleting at one
// place costs O(1) amortised instead of a copy of the text. Positions are byte offsets. The
// buffer itself stores any bytes; keeping them valid UTF-8 and positions on character
// boundaries is the editor's business (it only ever inserts valid UTF-8 at boundaries).
//
// Changes give the strong guarantee: when memory cannot be had they throw std::bad_alloc and
// leave the buffer as it was. The capacity stays below twice the size plus a small constant.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::string_view text);
    // A moved-from buffer is empty.
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // The byte at `index` < size().
    char at(std::size_t index) const noexcept;

    // The bytes [from, to) in one string, from <= to <= size(); one copy.
    std::string read(std::size_t from, std::size_t to) const;
    std::string text() const { return read(0, size()); }

    // The bytes [from, to) as at most two contiguous pieces (the second empty when the range
    // does not straddle the gap); valid until the next change.
    std::pair<std::string_view, std::string_view> pieces(std::size_t from, std::size_t to) const;

    // The whole text in one piece: moves the gap to the end (costs the bytes after it);
    // valid until the next change.
    std::string_view contiguous() noexcept;

    // Replaces the whole text; the capacity fits it with a small gap.
    void assign(std::string_view text);
    // Replaces the bytes [from, to) by `bytes` (which must not lie in this buffer), from <= to
    // <= size(). Costs the bytes between the gap and `from` plus those of the change, or a copy
    // of the text when the block must grow or is given back.
    void replace(std::size_t from, std::size_t to, std::string_view bytes);
    // The same with the concatenation of `parts` (none in this buffer) as the bytes.
    void replaceJoined(std::size_t from, std::size_t to, std::span<const std::string_view> parts);
    void insert(std::size_t at, std::string_view bytes) { replace(at, at, bytes); }
    void erase(std::size_t from, std::size_t to) { replace(from, to, {}); }

    // The character boundary at or before `position`, and at or after it (both clamped to the
    // text): the nearest offsets that are not inside a UTF-8 sequence. Cost: the bytes stepped
    // over, at most three in valid UTF-8.
    std::size_t snapBack(std::size_t position) const noexcept;
    std::size_t snapForward(std::size_t position) const noexcept;

    // Offsets in UTF-16 code units, as Qt counts characters. Constant time while the text is
    // ASCII; otherwise a pass over the bytes before the offset.
    std::size_t utf16Size() const;
    std::size_t toUtf16(std::size_t byteOffset) const;
    std::size_t fromUtf16(std::size_t utf16Offset) const;

private:
    // Layout and invariant are described in text_buffer.cpp.
    void moveGapTo(std::size_t at) noexcept;
    void giveBackIfSparse() noexcept;

    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
    std::size_t nonAsciiBytes_ = 0;
};
