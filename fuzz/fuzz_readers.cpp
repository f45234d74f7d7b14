// ParseSequence on any bytes with the scalar and the vector token reader: both must give the same
// numbers, or the same error message at the same bytes of the text; from the same numbers the
// same check and, when it passes, the same tree node for node, or the same range error. The input
// is read where libFuzzer put it, in a block of exactly its size, so a read past the end of the
// text is a report. On a processor without AVX2 both runs take the scalar reader.

#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// What one reader makes of `text`, written out: the numbers, the check, the tree's nodes with
// their child counts and first children; or the error, with its bytes.
std::string Outcome(std::string_view text, TokenReader reader)
{
    tPole sequence;
    try {
        sequence = ParseSequence(text, reader);
    } catch (ConversionError& error) {
        error.Locate(1, text);
        return "error " + std::string(error.Message()) + " at " +
               std::to_string(error.span().begin) + "-" + std::to_string(error.span().end);
    }
    std::string outcome = "numbers";
    for (const std::int32_t number : sequence) {
        outcome += ' ' + std::to_string(number);
    }
    std::ptrdiff_t position = -1;
    if (!CheckSequence(sequence, position)) {
        return outcome + "; refused at " + std::to_string(position);
    }
    try {
        const tStrom tree = BuildTree(sequence);
        const tUzel* const first = tree.nodes.data();
        outcome += "; tree";
        for (const tUzel& node : tree.nodes) {
            outcome += ' ' + std::to_string(node.value) + '/' +
                       std::to_string(node.children.size()) + '@' +
                       std::to_string(node.children.begin() - first);
        }
    } catch (const RangeError& error) {
        outcome += std::string("; ") + error.what();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string scalar = Outcome(text, TokenReader::Scalar);
    const std::string vector = Outcome(text, TokenReader::Vector);
    if (scalar != vector) {
        std::fprintf(stderr, "text [%.*s]\nscalar %s\nvector %s\n", static_cast<int>(text.size()),
                     text.data(), scalar.c_str(), vector.c_str());
        std::abort();
    }
    return 0;
}
