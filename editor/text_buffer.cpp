// Layout: one block of capacity_ bytes holding the text with a hole, the gap, at the last
// place of change:
//
//     data_[0, gapStart_)          the text before the gap
//     data_[gapStart_, gapEnd_)    unused
//     data_[gapEnd_, capacity_)    the text after the gap
//
// Invariant: gapStart_ <= gapEnd_ <= capacity_; size() == capacity_ - (gapEnd_ - gapStart_);
// nonAsciiBytes_ counts the text's bytes >= 0x80 (so offsets in UTF-16 units equal byte
// offsets while it is zero). After every change the capacity is below twice the size plus
// kSlack: a grown block gets half the size again as gap, and a block that falls below half full
// is given back. Every change goes through replaceJoined(), which moves the gap with
// moveGapTo(); moving it costs the bytes between its old and new place, so typing at one place
// is O(1) amortised.

#include "editor/text_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kSlack = 64;

std::size_t CountNonAscii(std::string_view bytes) noexcept
{
    return static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

bool IsContinuation(char c) noexcept
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// UTF-16 units that the UTF-8 byte `c` starts: none for a continuation byte, two for the lead
// of a four-byte sequence.
std::size_t Utf16UnitsOf(unsigned char c) noexcept
{
    if (IsContinuation(static_cast<char>(c))) {
        return 0;
    }
    return c >= 0xF0 ? 2 : 1;
}

std::size_t CapacityFor(std::size_t size) noexcept
{
    return size + size / 2 + kSlack;
}

} // namespace

TextBuffer::TextBuffer(std::string_view text)
{
    assign(text);
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)),
      gapStart_(std::exchange(other.gapStart_, 0)), gapEnd_(std::exchange(other.gapEnd_, 0)),
      nonAsciiBytes_(std::exchange(other.nonAsciiBytes_, 0))
{
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    data_ = std::move(other.data_);
    capacity_ = std::exchange(other.capacity_, 0);
    gapStart_ = std::exchange(other.gapStart_, 0);
    gapEnd_ = std::exchange(other.gapEnd_, 0);
    nonAsciiBytes_ = std::exchange(other.nonAsciiBytes_, 0);
    return *this;
}

std::size_t TextBuffer::size() const noexcept
{
    return capacity_ - (gapEnd_ - gapStart_);
}

char TextBuffer::at(std::size_t index) const noexcept
{
    assert(index < size());
    return index < gapStart_ ? data_[index] : data_[index + (gapEnd_ - gapStart_)];
}

std::pair<std::string_view, std::string_view> TextBuffer::pieces(std::size_t from,
                                                                 std::size_t to) const
{
    assert(from <= to && to <= size());
    const std::size_t gap = gapEnd_ - gapStart_;
    if (to <= gapStart_) {
        return {std::string_view(data_.get() + from, to - from), {}};
    }
    if (from >= gapStart_) {
        return {std::string_view(data_.get() + from + gap, to - from), {}};
    }
    return {std::string_view(data_.get() + from, gapStart_ - from),
            std::string_view(data_.get() + gapEnd_, to - gapStart_)};
}

std::string TextBuffer::read(std::size_t from, std::size_t to) const
{
    const auto [first, second] = pieces(from, to);
    std::string out;
    out.reserve(first.size() + second.size());
    out.append(first);
    out.append(second);
    return out;
}

void TextBuffer::assign(std::string_view text)
{
    const std::size_t capacity = text.size() + kSlack;
    // new char[] leaves the bytes uninitialised, as make_unique_for_overwrite would, which
    // not every standard library has yet.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (!text.empty()) {
        std::memcpy(data.get(), text.data(), text.size());
    }
    data_ = std::move(data);
    capacity_ = capacity;
    gapStart_ = text.size();
    gapEnd_ = capacity;
    nonAsciiBytes_ = CountNonAscii(text);
}

void TextBuffer::moveGapTo(std::size_t at) noexcept
{
    char* base = data_.get();
    if (at < gapStart_) {
        const std::size_t moved = gapStart_ - at;
        std::memmove(base + gapEnd_ - moved, base + at, moved);
        gapStart_ = at;
        gapEnd_ -= moved;
    } else if (at > gapStart_) {
        const std::size_t moved = at - gapStart_;
        std::memmove(base + gapStart_, base + gapEnd_, moved);
        gapStart_ += moved;
        gapEnd_ += moved;
    }
}

std::string_view TextBuffer::contiguous() noexcept
{
    if (data_ == nullptr) {
        return {};
    }
    moveGapTo(size());
    return {data_.get(), size()};
}

void TextBuffer::replace(std::size_t from, std::size_t to, std::string_view bytes)
{
    replaceJoined(from, to, std::span(&bytes, 1));
}

void TextBuffer::replaceJoined(std::size_t from, std::size_t to,
                               std::span<const std::string_view> parts)
{
    assert(from <= to && to <= size());
    std::size_t added = 0;
    for (const std::string_view part : parts) {
        added += part.size();
    }
    if (from == to && added == 0) {
        return;
    }
    const std::size_t oldSize = size();
    const std::size_t removed = to - from;
    const auto [removed1, removed2] = pieces(from, to);
    const std::size_t removedNonAscii = CountNonAscii(removed1) + CountNonAscii(removed2);
    if (added > removed + (gapEnd_ - gapStart_)) {
        // Everything that can fail comes first: a new block, the text copied around the gap
        // at `from`. The old block is replaced only when nothing more can throw.
        const std::size_t capacity = CapacityFor(oldSize - removed + added);
        std::unique_ptr<char[]> data(new char[capacity]);
        const auto [before1, before2] = pieces(0, from);
        const auto [after1, after2] = pieces(to, oldSize);
        char* out = data.get();
        for (std::string_view piece : {before1, before2}) {
            if (!piece.empty()) {
                std::memcpy(out, piece.data(), piece.size());
            }
            out += piece.size();
        }
        const std::size_t gapEnd = capacity - (oldSize - to);
        out = data.get() + gapEnd;
        for (std::string_view piece : {after1, after2}) {
            if (!piece.empty()) {
                std::memcpy(out, piece.data(), piece.size());
            }
            out += piece.size();
        }
        data_ = std::move(data);
        capacity_ = capacity;
        gapStart_ = from;
        gapEnd_ = gapEnd;
    } else {
        // The gap to `from`, widened over the removed bytes that now follow it.
        moveGapTo(from);
        gapEnd_ += removed;
    }
    std::size_t addedNonAscii = 0;
    for (const std::string_view part : parts) {
        if (!part.empty()) {
            std::memcpy(data_.get() + gapStart_, part.data(), part.size());
            gapStart_ += part.size();
            addedNonAscii += CountNonAscii(part);
        }
    }
    nonAsciiBytes_ = nonAsciiBytes_ - removedNonAscii + addedNonAscii;
    if (added < removed) {
        giveBackIfSparse();
    }
}

void TextBuffer::giveBackIfSparse() noexcept
{
    const std::size_t newSize = size();
    if (capacity_ < 2 * newSize + 2 * kSlack) {
        return;
    }
    // When even the smaller block cannot be had, the larger one stays, which is still a valid
    // buffer.
    try {
        const std::size_t capacity = CapacityFor(newSize);
        std::unique_ptr<char[]> data(new char[capacity]);
        const auto [first, second] = pieces(0, newSize);
        if (!first.empty()) {
            std::memcpy(data.get(), first.data(), first.size());
        }
        if (!second.empty()) {
            std::memcpy(data.get() + first.size(), second.data(), second.size());
        }
        data_ = std::move(data);
        capacity_ = capacity;
        gapStart_ = newSize;
        gapEnd_ = capacity;
    } catch (const std::bad_alloc&) {
    }
}

std::size_t TextBuffer::snapBack(std::size_t position) const noexcept
{
    position = std::min(position, size());
    while (position > 0 && position < size() && IsContinuation(at(position))) {
        --position;
    }
    return position;
}

std::size_t TextBuffer::snapForward(std::size_t position) const noexcept
{
    position = std::min(position, size());
    while (position < size() && IsContinuation(at(position))) {
        ++position;
    }
    return position;
}

std::size_t TextBuffer::utf16Size() const
{
    return toUtf16(size());
}

std::size_t TextBuffer::toUtf16(std::size_t byteOffset) const
{
    assert(byteOffset <= size());
    if (nonAsciiBytes_ == 0) {
        return byteOffset;
    }
    std::size_t units = 0;
    const auto [first, second] = pieces(0, byteOffset);
    for (std::string_view piece : {first, second}) {
        for (char c : piece) {
            units += Utf16UnitsOf(static_cast<unsigned char>(c));
        }
    }
    return units;
}

std::size_t TextBuffer::fromUtf16(std::size_t utf16Offset) const
{
    const std::size_t n = size();
    if (nonAsciiBytes_ == 0) {
        return std::min(utf16Offset, n);
    }
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t here = Utf16UnitsOf(static_cast<unsigned char>(at(i)));
        if (here != 0 && units + here > utf16Offset) {
            break;
        }
        units += here;
        ++i;
        // Stop on the boundary, not after the continuation bytes of the next character.
        if (units == utf16Offset) {
            while (i < n && Utf16UnitsOf(static_cast<unsigned char>(at(i))) == 0) {
                ++i;
            }
            break;
        }
    }
    return i;
}
