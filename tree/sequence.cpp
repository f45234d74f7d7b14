// From tree text to number sequence, and the check that a sequence encodes a tree.
//
// Layout: a sequence holds one pair per node in preorder, the label at an even index 2k and the
// child count at 2k + 1. Tokens are converted where they stand in the text; none is copied.
// The sequence is sized once for the most tokens the text can hold, written through a pointer
// and cut to the tokens found; elements are not zeroed first, so pages never written are never
// touched.
//
// The text is read in windows of 64 bytes while more than a window and a load's reach remain.
// A window's spaces become one bit each, sixteen bytes a step with SSE2 and eight bytes a step
// in portable code elsewhere (builds with assertions check the one against the other); the tokens
// that start and end inside it are then taken from the bits and converted independently of one
// another, so their conversions overlap instead of waiting on each other's ends. A token of one to
// eight digits, with or without a leading minus, is converted eight bytes at once; every other
// token goes through the full conversion, and so does the rest of the text after the last window. A
// token that runs past its window starts the next one.
//
// That is the scalar reader. The vector reader, taken where the processor has AVX2 (asked once at
// run time; the code for it is compiled for AVX2 alone, so the build assumes nothing of the
// processor), reads the same windows 32 bytes a step, finding minuses that start tokens beside
// spaces and digits, and converts a window of tokens of at most eight digits after a minus or none
// four tokens at once: each lane holds the eight bytes that end with a token's last digit, the
// bytes up to the space before it are cleared, and multiply-adds assemble the digits. Any other
// window goes token by token as the scalar reader goes. Both write the same numbers and refuse the
// same token, for every text.
//
// ReadSequence makes CheckSequence's walk (below) on the numbers while they are read: the text goes
// in stretches of kStretchBytes, and each stretch's numbers are walked while they are in the cache.
//
// CheckSequence keeps the caller's `position` as the index of the child count read last, and a
// count of the nodes that the preorder walk has yet to visit. The walk visits pairs strictly in
// order, so one counter replaces the recursion: each visit moves on by 2, reads a count n and
// adds n (when positive) to the nodes still to come.

#include "tree/tree.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

constexpr std::size_t kWindowBytes = 64;
// A fast conversion loads eight bytes from a token's first digit, which may stand one byte after
// the token's start: so much may be read past the last byte of a window.
constexpr std::size_t kLoadReach = 9;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEveryByte;

// The value of eight digit values, one a byte, the first in the lowest byte: pairs, then
// quadruples, then all eight, each step within lanes that cannot overflow.
std::uint64_t DigitsValue(std::uint64_t values)
{
    values = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FF;
    values = (values * 100 + (values >> 16)) & 0x0000FFFF0000FFFF;
    return (values * 10000 + (values >> 32)) & 0xFFFFFFFF;
}

// Eight bytes from `at`, the first in the lowest byte of the result, whatever the machine's
// byte order.
std::uint64_t LoadEight(const char* at)
{
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
    } else {
        for (int k = 7; k >= 0; --k) {
            word = word << 8 | static_cast<unsigned char>(at[k]);
        }
    }
    return word;
}

// The 64 bytes of one window, as bits: bit k stands for byte k.
struct WindowBits {
    std::uint64_t spaces;
    bool onlyDigitsAndSpaces;
};

// The high bit of each byte of `word` that is zero: adding 0x7F reaches it from every other
// value of the low seven bits, and `word` itself carries it for bytes of 0x80 and more.
std::uint64_t ZeroBytes(std::uint64_t word)
{
    return ~(((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
}

// The high bit of each byte of `word` that is no decimal digit. The low seven bits of a byte
// plus 0x50 reach the high bit from '0' up, plus 0x46 from '9' + 1 up; neither carries out.
std::uint64_t NonDigitBytes(std::uint64_t word)
{
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t fromZero = low + 0x50 * kEveryByte;
    const std::uint64_t pastNine = low + 0x46 * kEveryByte;
    return (~fromZero | pastNine | word) & kHighBits;
}

// Gathers the high bits of the eight bytes into the low eight bits: the multiplier moves the bit
// of byte j to bit 56 + j, and no two of its partial products meet, so nothing carries.
std::uint64_t GatherHighBits(std::uint64_t flags)
{
    return (flags >> 7) * 0x0102040810204080 >> 56;
}

// The set bits of `bits`. std::popcount becomes a library call where the processor's own
// instruction may not be assumed (x86-64 before -mpopcnt); the sums of bits in ever wider
// fields are straight-line code, a dozen operations. Builds with assertions check the one
// against the other.
std::size_t CountBits(std::uint64_t bits)
{
#ifdef __POPCNT__
    return static_cast<std::size_t>(std::popcount(bits));
#else
    [[maybe_unused]] const std::uint64_t given = bits;
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    const auto count = static_cast<std::size_t>((bits * kEveryByte) >> 56);
    assert(count == static_cast<std::size_t>(std::popcount(given)));
    return count;
#endif
}

// Eight bytes a step, in portable code.
[[maybe_unused]] WindowBits ReadWindowByWords(const char* at)
{
    std::uint64_t spaces = 0;
    std::uint64_t strays = 0;
    [&]<std::size_t... k>(std::index_sequence<k...>)
    {
        (
            (void)[&] {
                const std::uint64_t word = LoadEight(at + 8 * k);
                const std::uint64_t space = ZeroBytes(word ^ (kSpace * kEveryByte));
                spaces |= GatherHighBits(space) << (8 * k);
                strays |= NonDigitBytes(word) & ~space;
            }(),
            ...);
    }
    (std::make_index_sequence<kWindowBytes / 8>{});
    return {spaces, strays == 0};
}

#ifdef __SSE2__
// Sixteen bytes a step. SSE2 belongs to every x86-64 processor, so no check is needed at run
// time; builds with assertions check every window against the portable reader.
WindowBits ReadWindow(const char* at)
{
    const __m128i space = _mm_set1_epi8(kSpace);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    std::uint64_t spaces = 0;
    __m128i others = _mm_setzero_si128();
    for (std::size_t k = 0; k < kWindowBytes / 16; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        const __m128i isSpace = _mm_cmpeq_epi8(bytes, space);
        // A digit is a byte at most 9 above '0'; the subtraction wraps everything below it.
        const __m128i fromZero = _mm_sub_epi8(bytes, zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, nine), fromZero);
        spaces |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isSpace))} << (16 * k);
        others = _mm_or_si128(others,
                              _mm_cmpeq_epi8(_mm_or_si128(isSpace, isDigit), _mm_setzero_si128()));
    }
    const WindowBits window{spaces, _mm_movemask_epi8(others) == 0};
    assert(window.spaces == ReadWindowByWords(at).spaces &&
           window.onlyDigitsAndSpaces == ReadWindowByWords(at).onlyDigitsAndSpaces);
    return window;
}
#else
WindowBits ReadWindow(const char* at)
{
    return ReadWindowByWords(at);
}
#endif

// Four windows, the steps in which LocateTokens passes over tokens it does not seek.
constexpr std::size_t kBlockBytes = 4 * kWindowBytes;

// The tokens that start in the kBlockBytes bytes from `at`: at a byte that is no space and
// follows one, or at the first byte when `afterSpace` says so. A window at a time, in portable
// code.
[[maybe_unused]] std::size_t StartsInBlockByWindows(const char* at, bool afterSpace)
{
    std::size_t starts = 0;
    for (std::size_t k = 0; k < kBlockBytes / kWindowBytes; ++k) {
        const std::uint64_t spaces = ReadWindowByWords(at + kWindowBytes * k).spaces;
        starts += CountBits(~spaces & (spaces << 1 | (afterSpace ? 1 : 0)));
        afterSpace = (spaces >> 63) != 0;
    }
    return starts;
}

#ifdef __SSE2__
// The same sixteen bytes a step: each byte that starts a token adds one to its lane, and the
// lanes, at most sixteen each, are summed at the end. A byte's predecessor is read by a second
// load one byte earlier, but in the first step, which may stand at the text's start, by
// shifting. Builds with assertions check it against the count by windows.
std::size_t StartsInBlock(const char* at, bool afterSpace)
{
    const __m128i space = _mm_set1_epi8(kSpace);
    const auto spacesAt = [&](const char* bytes) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), space);
    };
    const __m128i first = spacesAt(at);
    const __m128i before =
        _mm_or_si128(_mm_slli_si128(first, 1), _mm_cvtsi32_si128(afterSpace ? 0xFF : 0));
    __m128i counts = _mm_sub_epi8(_mm_setzero_si128(), _mm_andnot_si128(first, before));
    for (std::size_t k = 1; k < kBlockBytes / 16; ++k) {
        const __m128i spaces = spacesAt(at + 16 * k);
        counts = _mm_sub_epi8(counts, _mm_andnot_si128(spaces, spacesAt(at + 16 * k - 1)));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    const auto starts = static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                        static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    assert(starts == StartsInBlockByWindows(at, afterSpace));
    return starts;
}
#else
std::size_t StartsInBlock(const char* at, bool afterSpace)
{
    return StartsInBlockByWindows(at, afterSpace);
}
#endif

// LocateTokens counted from the text's end, rank 0 being its last token: the same pass run
// backwards. `counted` tokens start at or after `at`; a token that starts before `at` and runs
// on past it is not counted yet.
std::vector<TextSpan> LocateTokensFromEnd(std::string_view text, std::span<const std::size_t> ranks)
{
    std::vector<TextSpan> spans;
    spans.reserve(ranks.size());
    const char* const begin = text.data();
    std::size_t at = text.size();
    std::size_t counted = 0;
    for (const std::size_t rank : ranks) {
        if (rank + 1 == counted && !spans.empty()) {
            spans.push_back(spans.back());
            continue;
        }
        // Whole blocks, while the token sought starts before them.
        while (at >= kBlockBytes) {
            const std::size_t from = at - kBlockBytes;
            const std::size_t inBlock =
                StartsInBlock(begin + from, from == 0 || begin[from - 1] == kSpace);
            if (counted + inBlock > rank) {
                break;
            }
            counted += inBlock;
            at = from;
        }
        // Then token by token, the first one's end found forwards when it runs past `at`.
        while (true) {
            std::size_t start = at;
            while (start > 0 && begin[start - 1] == kSpace) {
                --start;
            }
            if (start == 0) {
                throw std::out_of_range("LocateTokens: the text has fewer tokens");
            }
            std::size_t end = start;
            if (start == at) {
                while (end != text.size() && begin[end] != kSpace) {
                    ++end;
                }
            }
            while (start > 0 && begin[start - 1] != kSpace) {
                --start;
            }
            at = start;
            if (counted++ == rank) {
                spans.push_back({start, end});
                break;
            }
        }
    }
    return spans;
}

// The token's value when it is one to eight decimal digits, after a minus or not, and its first
// digit stands at most one byte after `token.data()` with eight bytes readable from there;
// otherwise the full conversion.
std::int32_t ConvertShortToken(std::string_view token)
{
    const char* digits = token.data();
    std::size_t length = token.size();
    std::uint64_t word = LoadEight(digits);
    const bool negative = (word & 0xFF) == '-';
    if (negative) {
        ++digits;
        --length;
        word = LoadEight(digits);
    }
    if (length - 1 < 8) {
        // Each digit to its value, the first digit in the lowest byte; shifting the bytes after
        // the token out leaves zeros that stand for leading zeros. A byte below '0' borrows from
        // the next, which only ever marks another byte as no digit.
        const std::uint64_t values = (word - '0' * kEveryByte) << (64 - 8 * length);
        if ((((values + 0x76 * kEveryByte) | values) & kHighBits) == 0) {
            const auto magnitude = static_cast<std::int32_t>(DigitsValue(values));
            return negative ? -magnitude : magnitude;
        }
    }
    return ConvertToken(token);
}

// The token at `at` that fills its window and may run on to `end`: the full conversion. Returns
// where it ends.
const char* ConvertWholeToken(const char* at, const char* const end, std::int32_t*& written)
{
    const char* const tokenEnd = std::find(at, end, kSpace);
    *written++ = ConvertToken({at, static_cast<std::size_t>(tokenEnd - at)});
    return tokenEnd;
}

// The tokens of a window at `at` that `starts` and `ends` mark, one at a time: one for each end,
// its start the lowest start left. Leaves in `starts` those of tokens that run on past the
// window.
void ConvertTokensOneByOne(const char* at, std::uint64_t& starts, std::uint64_t ends,
                           std::int32_t*& written)
{
    while (ends != 0) {
        const int start = std::countr_zero(starts);
        const int stop = std::countr_zero(ends);
        starts &= starts - 1;
        ends &= ends - 1;
        *written++ = ConvertShortToken({at + start, static_cast<std::size_t>(stop - start)});
    }
}

// Converts the tokens of whole windows from `at`, where a token starts, into `out`, starting
// windows before `windowsBefore` only; returns where the rest of the text starts (at a token or a
// space) and leaves `out` after the last value written.
const char* ConvertWindows(const char* at, const char* const windowsBefore, const char* const end,
                           std::int32_t*& out)
{
    std::int32_t* written = out;
    while (at < windowsBefore && static_cast<std::size_t>(end - at) >= kWindowBytes + kLoadReach) {
        if (*at == kSpace) {
            ++at;
            continue;
        }
        const WindowBits window = ReadWindow(at);
        // The window starts at a token, so starts and ends alternate, a start first.
        std::uint64_t starts = ~window.spaces & (window.spaces << 1 | 1);
        std::uint64_t ends = window.spaces & ~(window.spaces << 1);
        if (ends == 0) {
            at = ConvertWholeToken(at, end, written);
            continue;
        }
        if (window.onlyDigitsAndSpaces) {
            while (ends != 0) {
                const int start = std::countr_zero(starts);
                const auto length = static_cast<unsigned>(std::countr_zero(ends) - start);
                starts &= starts - 1;
                ends &= ends - 1;
                const char* const token = at + start;
                if (length <= 8) {
                    *written++ = static_cast<std::int32_t>(
                        DigitsValue((LoadEight(token) - '0' * kEveryByte) << (64 - 8 * length)));
                } else {
                    *written++ = ConvertToken({token, length});
                }
            }
        } else {
            ConvertTokensOneByOne(at, starts, ends, written);
        }
        at += starts != 0 ? std::countr_zero(starts) : static_cast<int>(kWindowBytes);
    }
    out = written;
    return at;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define STROMY_VECTOR_READER __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The 64 bytes from `at`, 32 a step. `onlyDigitsAndSpaces` here also lets a minus through that
// starts a token (follows a space or stands first) and is followed by a digit; `minuses` marks
// them. Anything else leaves the window to the reader of one token at a time.
struct WideWindowBits {
    std::uint64_t spaces;
    std::uint64_t minuses;
    bool onlyDigitsAndSpaces;
};

// One bit a byte of 32 bytes that are 0 or 0xFF, the first byte's in the lowest.
STROMY_VECTOR_READER std::uint64_t LaneBits(__m256i lanes)
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes))};
}

STROMY_VECTOR_READER WideWindowBits ReadWideWindow(const char* at)
{
    const __m256i space = _mm256_set1_epi8(kSpace);
    const __m256i minus = _mm256_set1_epi8('-');
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    std::uint64_t spaces = 0;
    std::uint64_t minuses = 0;
    std::uint64_t digits = 0;
    for (std::size_t k = 0; k < kWindowBytes / 32; ++k) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k));
        const __m256i fromZero = _mm256_sub_epi8(bytes, zero);
        const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, nine), fromZero);
        spaces |= LaneBits(_mm256_cmpeq_epi8(bytes, space)) << (32 * k);
        minuses |= LaneBits(_mm256_cmpeq_epi8(bytes, minus)) << (32 * k);
        digits |= LaneBits(isDigit) << (32 * k);
    }
    // A minus may stand first, or after a space; the byte after it (inside the window or not)
    // must be a digit, and one that ends the window is left to the other reader.
    const bool minusesStartTokens =
        (minuses & ~(spaces << 1 | 1)) == 0 && (minuses & ~(digits >> 1)) == 0;
    return {spaces, minuses,
            (spaces | minuses | digits) == ~std::uint64_t{0} && minusesStartTokens};
}

// The values of four tokens, each of one to eight decimal digits after a minus or none, and all
// with a space at most eight bytes before their end, or exactly eight digits long. Each lane of
// `words` holds the eight bytes that end with a token's last digit, the first in the lowest
// byte. The highest space of a lane and every byte below it are cleared, and so is a minus
// after it, which makes the lane's value negative; the rest are digits, the most significant
// first. Digits to values, then pairs, quadruples and octets, each step a multiply-add whose
// sums fit their lanes.
STROMY_VECTOR_READER __m128i FourTokenValues(__m256i words)
{
    __m256i before = _mm256_cmpeq_epi8(words, _mm256_set1_epi8(kSpace));
    before = _mm256_or_si256(before, _mm256_srli_epi64(before, 8));
    before = _mm256_or_si256(before, _mm256_srli_epi64(before, 16));
    before = _mm256_or_si256(before, _mm256_srli_epi64(before, 32));
    const __m256i minus =
        _mm256_andnot_si256(before, _mm256_cmpeq_epi8(words, _mm256_set1_epi8('-')));
    const __m256i values = _mm256_andnot_si256(_mm256_or_si256(before, minus),
                                               _mm256_sub_epi8(words, _mm256_set1_epi8('0')));
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
    const __m256i quadruples = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    const __m256i octets = _mm256_add_epi64(_mm256_mul_epu32(quadruples, _mm256_set1_epi64x(10000)),
                                            _mm256_srli_epi64(quadruples, 32));
    // All ones in a lane with a minus, and x becomes (x ^ -1) - (-1) = -x there.
    const __m256i negative =
        _mm256_xor_si256(_mm256_cmpeq_epi64(minus, _mm256_setzero_si256()), _mm256_set1_epi64x(-1));
    const __m256i signed_ = _mm256_sub_epi64(_mm256_xor_si256(octets, negative), negative);
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(signed_, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

// Set where nine bytes in a row, from that bit on, are no spaces: a token too long to be
// converted by FourTokenValues starts or goes on there.
std::uint64_t NineNonSpaces(std::uint64_t spaces)
{
    std::uint64_t runs = ~spaces;
    runs &= runs >> 1;
    runs &= runs >> 2;
    runs &= runs >> 4;
    return runs & ~spaces >> 8;
}

// ConvertWindows in AVX2, for a text that starts at `begin`. A window after the text's first
// eight bytes whose tokens are all a minus or none and one to eight digits is converted four
// tokens at a time, each value written as a lane of a store of four; the lanes past the window's
// last token write into slots that the next tokens overwrite, or that the sequence's final cut
// drops. The text from `at` holds more than a window and a load's reach, so those slots lie inside
// the sequence (see ParseSequence), and every load of eight bytes that end at a token's end lies
// inside the text. Every other window goes as in ConvertWindows.
STROMY_VECTOR_READER const char* ConvertWideWindows(const char* const begin, const char* at,
                                                    const char* const windowsBefore,
                                                    const char* const end, std::int32_t*& out)
{
    std::int32_t* written = out;
    while (at < windowsBefore && static_cast<std::size_t>(end - at) >= kWindowBytes + kLoadReach) {
        if (*at == kSpace) {
            ++at;
            continue;
        }
        const WideWindowBits window = ReadWideWindow(at);
        std::uint64_t starts = ~window.spaces & (window.spaces << 1 | 1);
        std::uint64_t ends = window.spaces & ~(window.spaces << 1);
        if (ends == 0) {
            at = ConvertWholeToken(at, end, written);
            continue;
        }
        // Starts after the last end belong to the token that runs into the next window.
        const std::uint64_t lastEnd = std::bit_floor(ends);
        const std::uint64_t nextStart = starts & ~(lastEnd | (lastEnd - 1));
        if (window.onlyDigitsAndSpaces && at - begin >= 8 &&
            (NineNonSpaces(window.spaces) & (lastEnd - 1)) == 0) {
            std::int32_t* const stop = written + std::popcount(ends);
            // An unused lane reads the eight bytes before the window's end, and is never kept.
            const auto lastEight = [&] {
                const auto stopAt = static_cast<unsigned>(std::countr_zero(ends));
                ends &= ends - 1;
                return static_cast<long long>(LoadEight(at + stopAt - 8));
            };
            while (written < stop) {
                const long long first = lastEight();
                const long long second = lastEight();
                const long long third = lastEight();
                const long long fourth = lastEight();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(written),
                                 FourTokenValues(_mm256_setr_epi64x(first, second, third, fourth)));
                written += 4;
            }
            written = stop;
        } else {
            ConvertTokensOneByOne(at, starts, ends, written);
        }
        at += nextStart != 0 ? std::countr_zero(nextStart) : static_cast<int>(kWindowBytes);
    }
    out = written;
    return at;
}

// AVX2 and the bit instructions that come with it, asked of the processor once.
bool HasVectorReader()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }();
    return has;
}
#else
bool HasVectorReader()
{
    return false;
}

const char* ConvertWideWindows(const char*, const char* at, const char* const stop,
                               const char* const end, std::int32_t*& out)
{
    return ConvertWindows(at, stop, end, out);
}
#endif

TokenReader& ChosenReader()
{
    static TokenReader chosen = HasVectorReader() ? TokenReader::Vector : TokenReader::Scalar;
    return chosen;
}

// Made in one allocation of its final size: a token may be as long as the whole text.
std::shared_ptr<const std::string> ConversionMessage(std::string_view token)
{
    constexpr std::string_view kAfter = "' is not a valid integer value";
    std::string message;
    message.reserve(1 + token.size() + kAfter.size());
    message += '\'';
    message += token;
    message += kAfter;
    return std::make_shared<const std::string>(std::move(message));
}

// The walk of CheckSequence from -1, made on the numbers of a text in stretches as they are
// written: the child counts stand at the odd indices, and the walk's nodes still to visit reach
// 0 at the child count of the root's last node, or never. From there on numbers are only
// counted. The sum of counts fits 64 bits: it grows by less than 2^31 a pair.
class TreeWalk {
public:
    void Take(const std::int32_t* from, const std::int32_t* to)
    {
        const auto taken = static_cast<std::size_t>(to - from);
        if (treeEnd_ < 0) {
            for (std::size_t k = numbers_ % 2 == 0 ? 1 : 0; k < taken; k += 2) {
                const std::int32_t count = from[k];
                negative_ = negative_ || count < 0;
                nodesToVisit_ += (count > 0 ? count : 0) - 1;
                if (nodesToVisit_ == 0) {
                    treeEnd_ = static_cast<std::ptrdiff_t>(numbers_ + k);
                    break;
                }
            }
        }
        numbers_ += taken;
    }

    // What the walk found in a sequence of `size` numbers, all of them taken.
    SequenceShape Shape(std::size_t size) const
    {
        const auto length = static_cast<std::ptrdiff_t>(size);
        if (size % 2 != 0) {
            return {false, 1, false};
        }
        if (treeEnd_ < 0) {
            return {false, length + 1, false};
        }
        return {true, treeEnd_, negative_};
    }

private:
    std::size_t numbers_ = 0;
    std::int64_t nodesToVisit_ = 1;
    std::ptrdiff_t treeEnd_ = -1;
    bool negative_ = false;
};

// The text read between two turns of the walk: its numbers still lie in the cache.
constexpr std::size_t kStretchBytes = 16 * 1024;

// The numbers of `text`, read with `reader`, the whole windows of a stretch at a time; when
// `walk` is given, it takes each stretch's numbers while they are still in the cache.
tPole ReadText(std::string_view text, TokenReader reader, TreeWalk* walk)
{
    // n tokens take at least 2n - 1 characters: a character each and a space between two.
    tPole sequence((text.size() + 1) / 2);
    std::int32_t* out = sequence.data();
    const char* const end = text.data() + text.size();
    const bool wide = reader == TokenReader::Vector && HasVectorReader();
    const char* at = text.data();
    while (static_cast<std::size_t>(end - at) >= kWindowBytes + kLoadReach) {
        const char* const stop =
            static_cast<std::size_t>(end - at) > kStretchBytes ? at + kStretchBytes : end;
        std::int32_t* const first = out;
        at = wide ? ConvertWideWindows(text.data(), at, stop, end, out)
                  : ConvertWindows(at, stop, end, out);
        if (walk != nullptr) {
            walk->Take(first, out);
        }
    }
    std::int32_t* const rest = out;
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
            *out++ = negative ? -value : value;
            at = after;
            continue;
        }
        const char* const tokenEnd = std::find(at, end, kSpace);
        *out++ = ConvertToken({at, static_cast<std::size_t>(tokenEnd - at)});
        at = tokenEnd;
    }
    if (walk != nullptr) {
        walk->Take(rest, out);
    }
    sequence.resize(static_cast<std::size_t>(out - sequence.data()));
    return sequence;
}

} // namespace

// The message is kept once, in message_, which what() reads too: the base's own copy would
// double a long token.
ConversionError::ConversionError(std::string_view token)
    : std::runtime_error(std::string()), message_(ConversionMessage(token)), tokenAt_(token.data()),
      tokenSize_(token.size())
{
}

const char* ConversionError::what() const noexcept
{
    return message_->c_str();
}

std::string_view ConversionError::Message() const noexcept
{
    return *message_;
}

void ConversionError::Locate(int text, std::string_view source)
{
    // The token's address is only compared, never read: std::less orders any two pointers.
    const std::less<const char*> before;
    const char* const begin = source.data();
    const char* const end = begin + source.size();
    if (before(tokenAt_, begin) || before(end, tokenAt_) ||
        tokenSize_ > static_cast<std::size_t>(end - tokenAt_)) {
        return;
    }
    const auto offset = static_cast<std::size_t>(tokenAt_ - begin);
    text_ = text;
    span_ = {offset, offset + tokenSize_};
}

TokenReader CurrentTokenReader()
{
    return ChosenReader();
}

void UseTokenReader(TokenReader reader)
{
    ChosenReader() = HasVectorReader() ? reader : TokenReader::Scalar;
}

tPole ParseSequence(std::string_view text)
{
    return ParseSequence(text, ChosenReader());
}

tPole ParseSequence(std::string_view text, TokenReader reader)
{
    return ReadText(text, reader, nullptr);
}

SequenceRead ReadSequence(std::string_view text)
{
    TreeWalk walk;
    SequenceRead read;
    read.sequence = ReadText(text, ChosenReader(), &walk);
    read.shape = walk.Shape(read.sequence.size());
    return read;
}

std::vector<TextSpan> LocateTokens(std::string_view text, std::span<const std::size_t> indices)
{
    std::vector<TextSpan> spans;
    spans.reserve(indices.size());
    const char* const begin = text.data();
    const std::size_t size = text.size();
    // `at` never stands inside a token already counted; `counted` tokens start before it.
    std::size_t at = 0;
    std::size_t counted = 0;
    for (const std::size_t index : indices) {
        if (index + 1 == counted && !spans.empty()) {
            spans.push_back(spans.back());
            continue;
        }
        if (index < counted) {
            throw std::invalid_argument("LocateTokens: the indices are not in increasing order");
        }
        // Whole blocks while the token sought starts after them: a token starts at a byte that
        // is no space and follows a space, or the text's start or a counted token's end.
        bool afterSpace = true;
        while (size - at >= kBlockBytes) {
            const std::size_t inBlock = StartsInBlock(begin + at, afterSpace);
            if (counted + inBlock > index) {
                break;
            }
            counted += inBlock;
            afterSpace = begin[at + kBlockBytes - 1] == kSpace;
            at += kBlockBytes;
        }
        // Then token by token; a block skipped whole that ended inside a token leaves that token
        // counted, so its rest is passed over first.
        if (!afterSpace) {
            while (at != size && begin[at] != kSpace) {
                ++at;
            }
        }
        while (true) {
            while (at != size && begin[at] == kSpace) {
                ++at;
            }
            if (at == size) {
                throw std::out_of_range("LocateTokens: the text has fewer tokens");
            }
            const std::size_t start = at;
            while (at != size && begin[at] != kSpace) {
                ++at;
            }
            if (counted++ == index) {
                spans.push_back({start, at});
                break;
            }
        }
    }
    return spans;
}

std::vector<TextSpan> LocateTokens(std::string_view text, std::span<const std::size_t> indices,
                                   std::size_t tokenCount)
{
    if (!std::is_sorted(indices.begin(), indices.end())) {
        throw std::invalid_argument("LocateTokens: the indices are not in increasing order");
    }
    if (!indices.empty() && indices.back() >= tokenCount) {
        throw std::out_of_range("LocateTokens: the text has fewer tokens");
    }
    // Those in the first half from the start, the others from the end, nearest first.
    const auto fromEnd =
        std::partition_point(indices.begin(), indices.end(), [tokenCount](std::size_t index) {
            return index < tokenCount - tokenCount / 2;
        });
    std::vector<TextSpan> spans = LocateTokens(text, {indices.begin(), fromEnd});
    std::vector<std::size_t> ranks;
    ranks.reserve(static_cast<std::size_t>(indices.end() - fromEnd));
    for (auto index = indices.end(); index != fromEnd;) {
        ranks.push_back(tokenCount - 1 - *--index);
    }
    const std::vector<TextSpan> last = LocateTokensFromEnd(text, ranks);
    spans.insert(spans.end(), last.rbegin(), last.rend());
    return spans;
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
