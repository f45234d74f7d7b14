// ParseSequence on any bytes with the scalar and the vector token reader: both must give the same
// numbers, or the same error message at the same bytes of the text; from the same numbers the
// same check and, when it passes, the same tree node for node, or the same range error. With
// each reader, ReadSequence must give the same numbers or error, a shape that CheckSequence
// confirms, and from that shape the tree (or range error) that BuildTree makes alone. The input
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

[[noreturn]] void Finding(std::string_view text, const char* what)
{
    std::fprintf(stderr, "text [%.*s]\n%s\n", static_cast<int>(text.size()), text.data(), what);
    std::abort();
}

// The nodes of the tree that `build` makes, with their child counts and first children, or its
// range error.
template <class Build>
std::string TreeOutcome(Build build)
{
    std::string outcome = "; tree";
    try {
        const tStrom tree = build();
        const tUzel* const first = tree.nodes.data();
        for (const tUzel& node : tree.nodes) {
            outcome += ' ' + std::to_string(node.value) + '/' +
                       std::to_string(node.children.size()) + '@' +
                       std::to_string(node.children.begin() - first);
        }
    } catch (const RangeError& error) {
        outcome += std::string(" ") + error.what();
    }
    return outcome;
}

// What one reader makes of `text`, written out: the numbers, the check, the tree's nodes with
// their child counts and first children; or the error, with its bytes.
std::string Outcome(std::string_view text, TokenReader reader)
{
    tPole sequence;
    try {
        sequence = ParseSequence(text, reader);
    } catch (ConversionError& error) {
        UseTokenReader(reader);
        try {
            ReadSequence(text);
            Finding(text, "ReadSequence raised no error");
        } catch (const ConversionError& again) {
            if (again.Message() != error.Message()) {
                Finding(text, "ReadSequence raised another error");
            }
        }
        error.Locate(1, text);
        return "error " + std::string(error.Message()) + " at " +
               std::to_string(error.span().begin) + "-" + std::to_string(error.span().end);
    }
    std::string outcome = "numbers";
    for (const std::int32_t number : sequence) {
        outcome += ' ' + std::to_string(number);
    }
    UseTokenReader(reader);
    const SequenceRead read = ReadSequence(text);
    std::ptrdiff_t position = -1;
    const bool encoded = CheckSequence(sequence, position);
    if (read.sequence != sequence || read.shape.encodesTree != encoded ||
        read.shape.position != position) {
        Finding(text, "ReadSequence's numbers or shape differ from CheckSequence's");
    }
    if (!encoded) {
        return outcome + "; refused at " + std::to_string(position);
    }
    const std::string fromShape = TreeOutcome([&] { return BuildTree(sequence, read.shape); });
    const std::string alone = TreeOutcome([&] { return BuildTree(sequence); });
    if (fromShape != alone) {
        Finding(text, "BuildTree from ReadSequence's shape differs from BuildTree alone");
    }
    bool balanced = false;
    bool tested = false;
    const std::string withBalance = TreeOutcome([&] {
        tStrom tree = BuildTree(sequence, read.shape, balanced);
        tested = IsBalanced(tree.nodes.front());
        return tree;
    });
    if (withBalance != alone || balanced != tested) {
        Finding(text, "BuildTree that takes the balance differs from BuildTree and IsBalanced");
    }
    return outcome + alone;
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
