/*
 * Runs tables of texts and number sequences through the parsing, checking and tree-building
 * functions of tree/tree.h and compares the results with expected ones. Token forms are tried
 * alone and then inside long texts with the scalar and the vector reader, so that both must agree
 * on values, messages and error positions. A sequence is a flat run of pairs, a value and a child
 * count, which CheckSequence walks by a position it moves. The last test holds ReadSequence, which
 * parses and finds the shape in one call, against the separate functions. The chosen token reader
 * is shared state, which one test changes and puts back.
 */
#include "tree/tree.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct TokenRow {
    const char* name;
    // A std::string and not a C string, because some rows hold NUL bytes; those rows pass the
    // length 3 explicitly, as the constructor would otherwise stop at the first NUL.
    std::string token;
    std::optional<std::int32_t> value; // nullopt: the conversion error naming the token
};

// Hex digits fill the 32 bits as they stand, so $FFFFFFFF is expected as -1, while decimal
// 2147483648 is out of range. Leading zeros do not count towards the length: $0000000FF has nine
// digits and gives 255, but $100000000 has nine significant ones and is an error. Literals such as
// "\xc5\xbe" "1" are split because a hex escape takes in every hex digit that follows it.
const TokenRow kTokenRows[] = {
    {"plain decimal", "42", 42},
    {"zero", "0", 0},
    {"plus sign", "+7", 7},
    {"minus sign", "-7", -7},
    {"negative zero", "-0", 0},
    {"leading zeros are not octal", "010", 10},
    {"many leading zeros", "0000000000000000000007", 7},
    {"signed leading zeros", "-000000000000002147483648", std::numeric_limits<std::int32_t>::min()},
    {"largest", "2147483647", std::numeric_limits<std::int32_t>::max()},
    {"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"one past the largest", "2147483648", std::nullopt},
    {"one past the smallest", "-2147483649", std::nullopt},
    {"eleven digits", "99999999999", std::nullopt},
    {"far out of range", "123456789012345678901234567890", std::nullopt},
    {"dollar hex", "$1A", 26},
    {"x hex", "x1A", 26},
    {"capital X hex", "X1a", 26},
    {"0x hex", "0x1f", 31},
    {"0X hex", "0XFF", 255},
    {"hex zero", "$0", 0},
    {"hex all ones is minus one", "$FFFFFFFF", -1},
    {"hex sign bit", "0x80000000", std::numeric_limits<std::int32_t>::min()},
    {"hex nine digits with a leading zero", "$0000000FF", 255},
    {"hex many leading zeros", "0x000000000000000001", 1},
    {"hex nine significant digits", "$100000000", std::nullopt},
    {"hex prefix alone", "$", std::nullopt},
    {"x alone", "x", std::nullopt},
    {"0x alone", "0x", std::nullopt},
    {"two zeros before x", "00x1", std::nullopt},
    {"sign before hex", "-$1", std::nullopt},
    {"plus before 0x", "+0x1", std::nullopt},
    {"sign after hex prefix", "$-1", std::nullopt},
    {"hex digit in decimal", "1A", std::nullopt},
    {"non-hex digit after prefix", "$1G", std::nullopt},
    {"sign alone", "-", std::nullopt},
    {"plus alone", "+", std::nullopt},
    {"two signs", "--1", std::nullopt},
    {"comma inside", "3,0", std::nullopt},
    {"tab inside", "3\t0", std::nullopt},
    {"line break inside", "3\n", std::nullopt},
    {"letters", "abc", std::nullopt},
    {"non-ASCII bytes",
     "\xc5\xbe"
     "1",
     std::nullopt},
    {"control character", "1\x01", std::nullopt},
    {"NUL at the start of a token",
     std::string("\0"
                 "12",
                 3),
     std::nullopt},
    {"NUL in the middle of a token",
     std::string("1\0"
                 "2",
                 3),
     std::nullopt},
    {"NUL at the end of a token", std::string("12\0", 3), std::nullopt},
    {"decimal point", "1.0", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"eight digits", "12345678", 12345678},
    {"minus and eight digits", "-12345678", -12345678},
    {"nine digits", "123456789", 123456789},
    {"minus and seven digits", "-1234567", -1234567},
    {"nine digits of leading zeros", "000000001", 1},
    {"ten digits below the limit", "1999999999", 1999999999},
    {"ten digits past the limit", "4294967295", std::nullopt},
    {"dollar and nine digits", "$123456789", std::nullopt},
    {"minus after a digit", "5-", std::nullopt},
    {"minus in the middle", "12-34", std::nullopt},
    {"minus before a space only", "-", std::nullopt},
    {"minus before x", "-x1", std::nullopt},
    {"byte 0x80", "1\x80", std::nullopt},
    {"byte 0xFF", "\xff", std::nullopt},
};

TEST(ParseSequence, ConvertsEachTokenForm)
{
    for (const TokenRow& row : kTokenRows) {
        SCOPED_TRACE(row.name);
        if (row.value) {
            EXPECT_EQ(ParseSequence(row.token), tPole{*row.value});
        } else {
            // Caught by hand and not with EXPECT_THROW, since the text of the error is compared as
            // well.
            try {
                ParseSequence(row.token);
                // ADD_FAILURE records the failure without leaving the test, so the remaining rows
                // still run.
                ADD_FAILURE() << "no error for " << row.token;
            } catch (const ConversionError& error) {
                const std::string message = "'" + row.token + "' is not a valid integer value";
                // Message() has to keep the whole token, NULs included. For the token 1, NUL, 2
                // the full message is expected here, while what() reads as '1 and ends there.
                // Without a NUL, find gives npos and substr keeps everything, so both are the
                // same.
                EXPECT_EQ(error.Message(), message);
                // what() is a C string: it ends at the first NUL.
                EXPECT_EQ(std::string(error.what()), message.substr(0, message.find('\0')));
            }
        }
    }
}

// A run of short tokens of `bytes` bytes, each followed by a space; `negative` picks the
// tokens, so that the windows around a token meet digits alone or minuses too.
std::string Filler(std::size_t bytes, bool negative, tPole& values)
{
    std::string text;
    // Tokens are added while three more bytes fit, and their numbers are appended to `values`
    // without clearing it, so one list can collect the filler before and after a token.
    while (text.size() + 3 <= bytes) {
        text += negative ? "-3 " : "73 ";
        values.push_back(negative ? -3 : 73);
    }
    // The zero to two bytes left over become spaces at the front, not the end. For 8 bytes the
    // result is two spaces and then "73 73 ", so the text has the exact length asked for and still
    // ends in a space.
    while (text.size() < bytes) {
        text.insert(0, 1, ' ');
    }
    return text;
}

// Each token form at every place in a 64-byte window and past its end, inside a text long
// enough for the readers of whole windows, read by both readers: the numbers around it, or its
// error at its own bytes.
TEST(ParseSequence, ReadsEachTokenFormAlikeInsideLongTexts)
{
    for (const TokenRow& row : kTokenRows) {
        for (const bool negative : {false, true}) {
            // Offsets 0 to 79 cover the 64 places of a window and 16 places of the next one.
            for (std::size_t offset = 0; offset < 80; ++offset) {
                for (const TokenReader reader : {TokenReader::Scalar, TokenReader::Vector}) {
                    SCOPED_TRACE(testing::Message()
                                 << row.name << ", offset " << offset
                                 << (negative ? ", minuses around" : "")
                                 << (reader == TokenReader::Vector ? ", vector" : ", scalar"));
                    // `expected` is filled in the order of the text: the filler before, the row's
                    // number, the filler after. For a row that must fail it is built too but not
                    // compared, because the parse throws first.
                    tPole expected;
                    std::string text = Filler(offset, negative, expected);
                    // Filler returns exactly `offset` bytes, so the token begins at `offset`.
                    const std::size_t begin = text.size();
                    text += row.token;
                    const std::size_t end = text.size();
                    if (row.value) {
                        expected.push_back(*row.value);
                    }
                    text += ' ';
                    // The filler after the token is of the other kind, so each run has minuses on
                    // one side and digits alone on the other. Its 140 bytes are more than two
                    // windows of 64.
                    text += Filler(140, !negative, expected);
                    try {
                        EXPECT_EQ(ParseSequence(text, reader), expected);
                        // Reached when the parse returned normally, which is right just for rows
                        // that have a value.
                        EXPECT_TRUE(row.value.has_value()) << "no error";
                    } catch (ConversionError& error) {
                        EXPECT_FALSE(row.value.has_value());
                        // Locate comes before the message and the span are read, so the message is
                        // also shown to survive it.
                        error.Locate(1, text);
                        EXPECT_EQ(error.Message(),
                                  "'" + row.token + "' is not a valid integer value");
                        // The span is half-open and counted in bytes: "1A" at offset 10 must give
                        // {10, 12}.
                        EXPECT_EQ(error.span(), (TextSpan{begin, end}));
                    }
                }
            }
        }
    }
}

struct SplitRow {
    const char* name;
    std::string text;
    tPole sequence;
};

// Runs of spaces yield no empty tokens, and a text without tokens gives an empty sequence, not an
// error.
const SplitRow kSplitRows[] = {
    {"empty text", "", {}},
    {"only spaces", "   ", {}},
    {"one pair", "5 0", {5, 0}},
    {"runs of spaces around and between", "  3   0  ", {3, 0}},
    {"trailing space", "5 0 ", {5, 0}},
    {"mixed forms", "x1A 0 -3 $FF", {26, 0, -3, 255}},
};

TEST(ParseSequence, SplitsAtRunsOfSpaces)
{
    for (const SplitRow& row : kSplitRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseSequence(row.text), row.sequence);
    }
}

TEST(ParseSequence, StopsAtTheFirstBadToken)
{
    try {
        // Both words are invalid, so the message shows which of them ended the parse.
        ParseSequence("1 bad 2 worse");
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "'bad' is not a valid integer value");
    }
}

struct CheckRow {
    const char* name;
    tPole sequence;
    // Signed, because a check of a whole sequence starts at -1, one place before the first pair.
    std::ptrdiff_t start;
    bool accepted;
    std::ptrdiff_t end; // position after the check
};

// The expected position moves by two for each pair visited, including one found missing. {1, 2, 2,
// 0} goes from -1 to 1, 3 and then 5, where the second child should be, and is rejected. {5, 0, 7,
// 0} stops at 1 with its tree complete, and the pair left over does no harm, but the odd length of
// {5, 0, 7} is refused. At the largest ptrdiff_t the position stays put, as adding two would
// overflow.
const CheckRow kCheckRows[] = {
    {"empty sequence", {}, -1, false, 1},
    {"single node", {5, 0}, -1, true, 1},
    {"missing child pair", {5, 1}, -1, false, 3},
    {"odd length", {5, 0, 7}, -1, false, 1},
    {"trailing pair ignored", {5, 0, 7, 0}, -1, true, 1},
    {"root with two leaves", {1, 2, 2, 0, 3, 0}, -1, true, 5},
    {"chain", {1, 1, 2, 1, 3, 0}, -1, true, 5},
    {"second child missing", {1, 2, 2, 0}, -1, false, 5},
    {"negative count passes as a leaf", {5, -1}, -1, true, 1},
    {"negative count inside", {1, 2, 2, -5, 3, 0}, -1, true, 5},
    {"huge count runs off the end",
     {1, std::numeric_limits<std::int32_t>::max(), 2, 0},
     -1,
     false,
     5},
    {"many huge counts", {1, 2147483647, 2, 2147483647, 3, 2147483647}, -1, false, 7},
    {"starts where the caller says", {1, 1, 2, 0}, 1, true, 3},
    {"start past the end", {5, 0}, 7, false, 9},
    {"start far past the end does not overflow",
     {5, 0},
     std::numeric_limits<std::ptrdiff_t>::max(),
     false,
     std::numeric_limits<std::ptrdiff_t>::max()},
    {"start before the beginning", {5, 0}, -6, false, -4},
};

TEST(CheckSequence, AcceptsExactlyTheTreeEncodings)
{
    for (const CheckRow& row : kCheckRows) {
        SCOPED_TRACE(row.name);
        // A copy, since CheckSequence changes the position it is given and the row is const.
        std::ptrdiff_t position = row.start;
        EXPECT_EQ(CheckSequence(row.sequence, position), row.accepted);
        EXPECT_EQ(position, row.end);
    }
}

// The scalar run of the tokenising tests asks for the scalar reader through its environment; a
// run that did not get it would test the vector reader twice.
TEST(TokenReader, IsTheOneTheRunAsksFor)
{
    const char* const asked = std::getenv("STROMY_TEST_TOKEN_READER");
    // The null test must come first: getenv returns null for an unset variable, and a string_view
    // cannot be made from null.
    if (asked != nullptr && std::string_view(asked) == "scalar") {
        EXPECT_EQ(CurrentTokenReader(), TokenReader::Scalar);
    }
    // The reader in use is kept and put back, so that later tests run with the one this run began
    // with. The checks between are EXPECT, which do not return early and so cannot skip the
    // restoring call.
    const TokenReader before = CurrentTokenReader();
    UseTokenReader(TokenReader::Scalar);
    EXPECT_EQ(CurrentTokenReader(), TokenReader::Scalar);
    UseTokenReader(before);
    EXPECT_EQ(CurrentTokenReader(), before);
}

struct ShapeRow {
    const char* name;
    std::string text;
};

// `pairs` copies of `pair`, each followed by a space.
std::string Repeated(std::string_view pair, std::size_t pairs)
{
    // The space after the last copy stays, so a row can append its next pair directly: two copies
    // of "1 1" and then "7 0" make "1 1 1 1 7 0".
    std::string text;
    for (std::size_t k = 0; k < pairs; ++k) {
        text += pair;
        text += ' ';
    }
    return text;
}

// Texts past several stretches of the walk, so that a tree ends in a later one.
const ShapeRow kShapeRows[] = {
    {"empty text", ""},
    {"single node", "5 0"},
    {"missing child pair", "5 1"},
    {"odd length", "5 0 7"},
    {"trailing pair ignored", "5 0 7 0"},
    {"negative count passes as a leaf", "5 -1"},
    {"negative count inside", "1 2 2 -5 3 0"},
    {"negative count after the tree", "1 1 2 0 3 -1"},
    {"huge count", "1 2147483647 2 0"},
    {"long chain", Repeated("12345 1", 6000) + "7 0"},
    {"long chain cut short", Repeated("12345 1", 6000)},
    {"long chain, odd length", Repeated("12345 1", 6000) + "7 0 1"},
    {"long chain and pairs after it", Repeated("-5 1", 5000) + "7 0 " + Repeated("1 1", 3000)},
    {"negative count at the bottom of a long chain", Repeated("1 1", 9000) + "7 -3"},
    {"negative count past a long tree", "1 7000 " + Repeated("2 0", 7000) + "3 -1"},
    {"wide root, children missing", "1 7001 " + Repeated("2 0", 7000)},
};

// ReadSequence's shape against CheckSequence from -1 and BuildTree on the same numbers, and the
// tree it builds from its shape against the one BuildTree builds alone.
TEST(ReadSequence, FindsWhatCheckSequenceAndBuildTreeFind)
{
    for (const ShapeRow& row : kShapeRows) {
        SCOPED_TRACE(row.name);
        const SequenceRead read = ReadSequence(row.text);
        EXPECT_EQ(read.sequence, ParseSequence(row.text));
        // Starts at -1, the place from which the shape's position is counted too.
        std::ptrdiff_t position = -1;
        EXPECT_EQ(read.shape.encodesTree, CheckSequence(read.sequence, position));
        EXPECT_EQ(read.shape.position, position);
        if (!read.shape.encodesTree) {
            // A shape that encodes no tree must be refused by BuildTree, and there is nothing
            // further to compare for such a row.
            EXPECT_THROW(BuildTree(read.sequence, read.shape), std::invalid_argument);
            continue;
        }
        // Records whether BuildTree threw RangeError; the shape's negativeCount must say the same,
        // as for "5 -1", where the check passes but the count is negative.
        bool rangeError = false;
        try {
            const tStrom alone = BuildTree(read.sequence);
            const tStrom fromShape = BuildTree(read.sequence, read.shape);
            // ASSERT and not EXPECT, because the loop indexes both trees by the size of one and
            // would run past the end of a shorter one.
            ASSERT_EQ(fromShape.nodes.size(), alone.nodes.size());
            for (std::size_t k = 0; k < alone.nodes.size(); ++k) {
                EXPECT_EQ(fromShape.nodes[k].value, alone.nodes[k].value);
                EXPECT_EQ(fromShape.nodes[k].children.size(), alone.nodes[k].children.size());
                // Children are compared by their distance from the start of their own tree's
                // nodes, since the two trees hold their nodes at different addresses.
                EXPECT_EQ(fromShape.nodes[k].children.begin() - fromShape.nodes.data(),
                          alone.nodes[k].children.begin() - alone.nodes.data());
            }
        } catch (const RangeError&) {
            rangeError = true;
            // When the build without a shape throws, the one with the shape has not run yet, so it
            // is made here and must fail in the same way.
            EXPECT_THROW(BuildTree(read.sequence, read.shape), RangeError);
        }
        EXPECT_EQ(read.shape.negativeCount, rangeError);
    }
}

} // namespace
