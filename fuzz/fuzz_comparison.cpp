// RunComparison on any bytes: the input is split at its first NUL into the two texts (no NUL:
// the second text is empty). It must return a well-formed result line or raise one of its two
// errors; anything else, and any sanitizer report, is a finding.

#include "tree/comparison.h"
#include "tree/tree.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view first = input.substr(0, split);
    const std::string_view second =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    try {
        const std::string line = RunComparison(first, second);
        if (!IsResultLine(line)) {
            std::fprintf(stderr, "malformed result line [%s]\n", line.c_str());
            std::abort();
        }
    } catch (const ConversionError&) {
    } catch (const RangeError&) {
    }
    return 0;
}
