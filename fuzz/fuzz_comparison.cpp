// RunComparison on any bytes: the input is split at its first NUL into the two texts (no NUL:
// the second text is empty). It must return a well-formed result line or raise one of its two
// errors; its twin RunComparisonWithPlaces must give the same line or the same error, and every
// place it names must lie inside its text on token boundaries. Anything else, and any
// sanitizer report, is a finding.

#include "explain/where.h"
#include "tree/comparison.h"
#include "tree/tree.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One decimal integer written as std::to_string writes it, or nothing.
bool ReadNumber(std::string_view text, std::int64_t& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() &&
           std::to_string(number) == text;
}

bool InLabelRange(std::int64_t number)
{
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

// "-1", "0", "1", "1 a b" with a < b, or "1 c"; c may also be 2147483648, the negated
// smallest label.
bool IsResultLine(std::string_view line)
{
    if (line == "-1" || line == "0" || line == "1") {
        return true;
    }
    if (!line.starts_with("1 ")) {
        return false;
    }
    const std::string_view numbers = line.substr(2);
    const auto space = numbers.find(' ');
    std::int64_t first = 0;
    if (space == std::string_view::npos) {
        return ReadNumber(numbers, first) && (InLabelRange(first) || first == 2147483648);
    }
    std::int64_t second = 0;
    return ReadNumber(numbers.substr(0, space), first) &&
           ReadNumber(numbers.substr(space + 1), second) && InLabelRange(first) &&
           InLabelRange(second) && first < second;
}

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool StartsToken(std::string_view text, std::size_t at)
{
    return at < text.size() && text[at] != ' ' && (at == 0 || text[at - 1] == ' ');
}

bool EndsToken(std::string_view text, std::size_t at)
{
    return at > 0 && at <= text.size() && text[at - 1] != ' ' &&
           (at == text.size() || text[at] == ' ');
}

bool IsTokens(std::string_view text, TextSpan span)
{
    return span.begin < span.end && StartsToken(text, span.begin) && EndsToken(text, span.end);
}

// `at` is the token the answer names, `first` the start of its first mark: the same token but
// where the answer names where the trees first part, whose Place then comes first.
void CheckPlaces(std::string_view text, const std::optional<std::size_t>& at,
                 const std::optional<std::size_t>& first, const std::vector<Mark>& marks)
{
    if (at && !StartsToken(text, *at)) {
        Finding("a named place does not start a token");
    }
    for (const Mark& mark : marks) {
        if (!IsTokens(text, mark.span)) {
            Finding("a mark does not lie on token boundaries inside its text");
        }
    }
    if (first && (marks.empty() || marks.front().span.begin != *first)) {
        Finding("the named place is not the start of the first mark");
    }
}

// The twin's line or error against RunComparison's, and its places against the texts.
void CheckTwin(std::string_view first, std::string_view second, const std::string& expected)
{
    std::string outcome;
    try {
        const Answer answer = RunComparisonWithPlaces(first, second);
        outcome = answer.line;
        const AnswerPlaces& places = answer.places;
        const bool parted = places.parting.kind != PartingKind::None;
        CheckPlaces(first, places.firstAt, parted ? places.parting.first.at : places.firstAt,
                    places.firstMarks);
        CheckPlaces(second, places.secondAt, parted ? places.parting.second.at : places.secondAt,
                    places.secondMarks);
    } catch (const ConversionError& error) {
        outcome = std::string("error: ") + error.what();
        if (error.text() != 1 && error.text() != 2) {
            Finding("a conversion error without its text");
        }
        if (!IsTokens(error.text() == 1 ? first : second, error.span())) {
            Finding("a conversion error whose span is no token");
        }
    } catch (const RangeError& error) {
        outcome = std::string("error: ") + error.what();
        const std::string_view text = error.text() == 1 ? first : second;
        if (error.text() != 1 && error.text() != 2) {
            Finding("a range error without its text");
        }
        if (!IsTokens(text, error.span()) ||
            ParseSequence(text.substr(error.span().begin, error.span().end - error.span().begin))
                    .front() >= 0) {
            Finding("a range error whose span is no negative count");
        }
    }
    if (outcome != expected) {
        std::fprintf(stderr, "RunComparison [%s] twin [%s]\n", expected.c_str(), outcome.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view first = input.substr(0, split);
    const std::string_view second =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    std::string expected;
    try {
        expected = RunComparison(first, second);
        if (!IsResultLine(expected)) {
            std::fprintf(stderr, "malformed result line [%s]\n", expected.c_str());
            std::abort();
        }
    } catch (const ConversionError& error) {
        expected = std::string("error: ") + error.what();
    } catch (const RangeError& error) {
        expected = std::string("error: ") + error.what();
    }
    CheckTwin(first, second, expected);
    return 0;
}
