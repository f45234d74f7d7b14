// The sentences are the window's own texts, translated in the context "TForm1"; the numbers
// are filled in as plain decimals, without grouping, so that they read as the texts write them.

#include "window/sentence.h"

#include "editor/utf8.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QString>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The position of the token at `at` in `text`; a missing offset counts as the text's start.
// An answer comes only from texts whose every token converted, and a token that converts is
// ASCII (a sign, digits, a hexadecimal prefix), so each byte of such a text is one character and
// the position needs no pass over the bytes before it.
QString PositionOf([[maybe_unused]] std::string_view text, const std::optional<std::size_t>& at)
{
    const std::size_t offset = at.value_or(0);
    assert(CharacterPosition(text, offset) == offset + 1);
    return QString::number(offset + 1);
}

// The continuation bytes (10xxxxxx) of `text`: every other byte starts a character. Eight bytes
// at a time: a byte's top bit, where the bit below it is clear, marks a continuation byte, and
// the multiplication sums the eight marks into the top byte.
std::size_t ContinuationsByWords(std::string_view text)
{
    constexpr std::uint64_t kTopBits = 0x8080808080808080U;
    constexpr std::uint64_t kOnes = 0x0101010101010101U;
    std::size_t continuations = 0;
    std::size_t at = 0;
    for (; text.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + at, sizeof bytes);
        const std::uint64_t marked = bytes & ~(bytes << 1U) & kTopBits;
        continuations += static_cast<std::size_t>(((marked >> 7U) * kOnes) >> 56U);
    }
    for (; at < text.size(); ++at) {
        continuations += (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U ? 1U : 0U;
    }
    return continuations;
}

} // namespace

std::size_t CharacterPosition(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::size_t continuations = 0;
    std::size_t at = 0;
#ifdef __SSE2__
    // Sixteen bytes a step: a continuation byte, read as signed, is one below -64, and each such
    // byte's mask adds one to its lane; the lanes are summed before any can pass 255.
    constexpr std::size_t kSteps = 255;
    while (offset - at >= 16) {
        const std::size_t steps = std::min(kSteps, (offset - at) / 16);
        __m128i counts = _mm_setzero_si128();
        for (std::size_t k = 0; k < steps; ++k, at += 16) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            counts = _mm_sub_epi8(counts, _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64)));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        continuations += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    assert(continuations == ContinuationsByWords(text.substr(0, at)));
#endif
    continuations += ContinuationsByWords(text.substr(at, offset - at));
    return offset - continuations + 1;
}

std::string AnswerSentence(const AnswerPlaces& places, std::string_view first,
                           std::string_view second)
{
    const std::string_view own = places.tree == 2 ? second : first;
    const std::optional<std::size_t>& ownAt = places.tree == 2 ? places.secondAt : places.firstAt;
    const QString tree = QString::number(places.tree);
    const QString node = QString::number(places.node);
    QString sentence;
    switch (places.kind) {
    case AnswerKind::TreesSame:
        sentence = QCoreApplication::translate("TForm1", "Stromy jsou shodné.");
        break;
    case AnswerKind::LabelExchange:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Záměna hodnot %1 a %2: poprvé v uzlu č. %3 (1. strom znak %4, "
                          "2. strom znak %5).")
                .arg(QString::number(places.firstNumber), QString::number(places.secondNumber),
                     node, PositionOf(first, places.firstAt), PositionOf(second, places.secondAt));
        break;
    case AnswerKind::ExtraLeaf:
        sentence =
            QCoreApplication::translate("TForm1",
                                        "%1. strom má navíc list %2: uzel č. %3, znak %4.")
                .arg(tree, QString::number(places.firstNumber), node, PositionOf(own, ownAt));
        break;
    case AnswerKind::MoreThanOneChange:
        sentence =
            QCoreApplication::translate(
                "TForm1", "Stromy se liší víc než jednou změnou; další rozdíl v uzlu č. %1 "
                          "(1. strom znak %2, 2. strom znak %3).")
                .arg(node, PositionOf(first, places.firstAt), PositionOf(second, places.secondAt));
        break;
    case AnswerKind::NotBalanced:
        sentence =
            QCoreApplication::translate(
                "TForm1",
                "1. strom není vyvážený: uzel č. %1 (znak %2) má podstromy výšek %3 a %4.")
                .arg(node, PositionOf(first, places.firstAt), QString::number(places.firstNumber),
                     QString::number(places.secondNumber));
        break;
    case AnswerKind::EmptyText:
        sentence = QCoreApplication::translate("TForm1", "%1. strom: prázdný text.").arg(tree);
        break;
    case AnswerKind::OddCount:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: lichý počet čísel (poslední číslo na znaku %2).")
                       .arg(tree, PositionOf(own, ownAt));
        break;
    case AnswerKind::EndsInsideTree:
        sentence = QCoreApplication::translate(
                       "TForm1", "%1. strom: text končí uprostřed stromu, uzel č. %2 (znak %3) "
                                 "čeká na další potomky.")
                       .arg(tree, node, PositionOf(own, ownAt));
        break;
    }
    return ToUtf8(sentence);
}
