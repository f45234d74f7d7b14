// From tree text to number sequence, and the check that a sequence encodes a tree.
//
// Layout: a sequence holds one pair per node in preorder, the label at an even index 2k and the
// child count at 2k + 1. Tokens are converted where they stand in the text; none is copied.
// Decimal tokens of up to nine digits, by far the most common, are read in a single scan;
// every other token goes through the full conversion.
//
// CheckSequence keeps the caller's `position` as the index of the child count read last, and a
// count of the nodes that the preorder walk has yet to visit. The walk visits pairs strictly in
// order, so one counter replaces the recursion: each visit moves on by 2, reads a count n and
// adds n (when positive) to the nodes still to come.

#include "tree/tree.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr char kSpace = ' ';

[[noreturn]] void RefuseToken(std::string_view token)
{
    throw ConversionError(token);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The digits in [at, end) after a hexadecimal prefix: leading zeros, then at most eight digits,
// their 32-bit pattern read as signed. At least one digit must stand there.
std::int32_t ConvertHexDigits(const char* at, const char* end, std::string_view token)
{
    if (at == end) {
        RefuseToken(token);
    }
    while (at != end && *at == '0') {
        ++at;
    }
    if (end - at > 8) {
        RefuseToken(token);
    }
    std::uint32_t pattern = 0;
    for (; at != end; ++at) {
        const int digit = HexDigitValue(*at);
        if (digit < 0) {
            RefuseToken(token);
        }
        pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(pattern);
}

// An optional sign, then decimal digits whose value fits in 32 bits; leading zeros are allowed.
std::int32_t ConvertDecimal(std::string_view token)
{
    const char* at = token.data();
    const char* const end = at + token.size();
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    if (at == end) {
        RefuseToken(token);
    }
    while (at != end && *at == '0') {
        ++at;
    }
    // Ten digits bound the value below 10^10, so the sum cannot overflow 64 bits.
    if (end - at > 10) {
        RefuseToken(token);
    }
    std::int64_t magnitude = 0;
    for (; at != end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9) {
            RefuseToken(token);
        }
        magnitude = magnitude * 10 + digit;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        RefuseToken(token);
    }
    return static_cast<std::int32_t>(value);
}

// One token, never empty.
std::int32_t ConvertToken(std::string_view token)
{
    const char first = token.front();
    if (first == '$' || first == 'x' || first == 'X') {
        return ConvertHexDigits(token.data() + 1, token.data() + token.size(), token);
    }
    if (first == '0' && token.size() >= 2 && (token[1] == 'x' || token[1] == 'X')) {
        return ConvertHexDigits(token.data() + 2, token.data() + token.size(), token);
    }
    return ConvertDecimal(token);
}

} // namespace

ConversionError::ConversionError(std::string_view token)
    : std::runtime_error("'" + std::string(token) + "' is not a valid integer value")
{
}

tPole ParseSequence(std::string_view text)
{
    tPole sequence;
    // A token and its separator take at least two characters. Capacity that is never written
    // is never touched, so the generous reservation costs address space, not memory.
    sequence.reserve(text.size() / 2 + 1);
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        if (*at == kSpace) {
            ++at;
            continue;
        }
        const bool negative = *at == '-';
        const char* const digits = at + (negative ? 1 : 0);
        // Nine digits cannot overflow 32 bits.
        const char* const stop = digits + std::min<std::ptrdiff_t>(end - digits, 9);
        const char* after = digits;
        std::uint32_t magnitude = 0;
        for (; after != stop; ++after) {
            const unsigned value = static_cast<unsigned char>(*after) - unsigned{'0'};
            if (value > 9) {
                break;
            }
            magnitude = magnitude * 10 + value;
        }
        if (after != digits && (after == end || *after == kSpace)) {
            const auto value = static_cast<std::int32_t>(magnitude);
            sequence.push_back(negative ? -value : value);
            at = after;
            continue;
        }
        const char* const tokenEnd = std::find(at, end, kSpace);
        sequence.push_back(ConvertToken({at, static_cast<std::size_t>(tokenEnd - at)}));
        at = tokenEnd;
    }
    return sequence;
}

bool CheckSequence(const tPole& sequence, std::ptrdiff_t& position)
{
    const auto length = static_cast<std::ptrdiff_t>(sequence.size());
    // A position already past the end stays past it; it only must not overflow.
    if (position > length) {
        if (position <= std::numeric_limits<std::ptrdiff_t>::max() - 2) {
            position += 2;
        }
        return false;
    }
    if (length % 2 != 0 || position + 2 < 0) {
        position += 2;
        return false;
    }
    // The walk reads the child counts at position + 2, + 4, ... and stops with true when no node
    // is left to visit, or with false at the first index past the end. More nodes to visit than
    // pairs remain means the latter; the count is capped there, so it cannot overflow.
    std::ptrdiff_t at = position + 2;
    std::ptrdiff_t nodesToVisit = 1;
    for (; at < length; at += 2) {
        const std::int32_t childCount = sequence[static_cast<std::size_t>(at)];
        nodesToVisit += (childCount > 0 ? childCount : 0) - 1;
        if (nodesToVisit == 0) {
            position = at;
            return true;
        }
        if (nodesToVisit > length) {
            nodesToVisit = length;
        }
    }
    position = at;
    return false;
}
