/*
 * Runs TextBuffer through edits and compares its answers with the bytes a plain std::string would
 * hold. An Edit describes one change; one Apply overload performs it on the buffer and the other
 * on a std::string, so the random test can drive both with the same value, while the table test
 * compares the buffer with text written out by hand. Further tests cover the two-view reads of
 * pieces, the conversions between byte and UTF-16 offsets, and the snapping of offsets to
 * character edges. Offsets are byte offsets unless a name or comment says UTF-16, and ranges are
 * half-open. Several tests build their buffer by an insert at the front, so that the answers are
 * also checked after a change and not just on a freshly built text.
 */
#include "editor/text_buffer.h"

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One change to a buffer: insert `bytes` at `from`, erase [from, to), assign `bytes`, or
// replace [from, to) by the pieces `parts`.
struct Edit {
    enum Kind { Insert, Erase, Assign, Join } kind;
    std::size_t from = 0;
    std::size_t to = 0;
    std::string bytes;
    // Read for Join alone; the helpers for the other three kinds leave it out of their braces and
    // get the empty default.
    std::vector<std::string> parts = {};
};

// Sets `to` to `at` as well, though neither Apply overload reads `to` for an insert.
Edit InsertAt(std::size_t at, std::string bytes)
{
    return {Edit::Insert, at, at, std::move(bytes)};
}

// `from` must not exceed `to`: the model erases `to - from` bytes, and that unsigned difference
// would wrap to a huge count. EraseRange(3, 10) removes seven bytes, 3 to 9.
Edit EraseRange(std::size_t from, std::size_t to)
{
    return {Edit::Erase, from, to, {}};
}

Edit AssignText(std::string bytes)
{
    return {Edit::Assign, 0, 0, std::move(bytes)};
}

// With `from` equal to `to` nothing is removed and the pieces are inserted there; with no pieces
// the range is erased.
Edit JoinAt(std::size_t from, std::size_t to, std::vector<std::string> parts)
{
    return {Edit::Join, from, to, {}, std::move(parts)};
}

void Apply(TextBuffer& buffer, const Edit& edit)
{
    switch (edit.kind) {
    case Edit::Insert:
        buffer.insert(edit.from, edit.bytes);
        break;
    case Edit::Erase:
        buffer.erase(edit.from, edit.to);
        break;
    case Edit::Assign:
        buffer.assign(edit.bytes);
        break;
    case Edit::Join: {
        // The views borrow the strings held in `edit.parts`, so no bytes are copied here; they
        // stay valid for the call because `edit` outlives it.
        const std::vector<std::string_view> parts(edit.parts.begin(), edit.parts.end());
        buffer.replaceJoined(edit.from, edit.to, parts);
        break;
    }
    }
}

// The reference side of the comparison. std::string takes a position and a count where Edit has
// two offsets, hence the subtractions.
void Apply(std::string& model, const Edit& edit)
{
    switch (edit.kind) {
    case Edit::Insert:
        model.insert(edit.from, edit.bytes);
        break;
    case Edit::Erase:
        model.erase(edit.from, edit.to - edit.from);
        break;
    case Edit::Assign:
        model = edit.bytes;
        break;
    case Edit::Join: {
        // The pieces are put together first and replaced in one go, so the model's result does not
        // depend on how the buffer handles the pieces one by one.
        std::string joined;
        for (const std::string& part : edit.parts) {
            joined += part;
        }
        model.replace(edit.from, edit.to - edit.from, joined);
        break;
    }
    }
}

// Copies both views into one string, so it gives the same result wherever the range is split;
// either view may be empty.
std::string Joined(std::pair<std::string_view, std::string_view> pieces)
{
    return std::string(pieces.first) + std::string(pieces.second);
}

// Everything the buffer answers about its bytes, checked against `expected`: size, each byte,
// and every range read whole and as pieces. Quadratic in the size; for small texts.
void ExpectHolds(const TextBuffer& buffer, const std::string& expected)
{
    // The two ASSERTs come first because the loops below take their offsets from `expected` and
    // would read past a shorter buffer. An ASSERT leaves just this helper, so the caller goes on
    // to its next row.
    ASSERT_EQ(buffer.size(), expected.size());
    ASSERT_EQ(buffer.text(), expected);
    EXPECT_EQ(buffer.empty(), expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buffer.at(i), expected[i]) << "at " << i;
    }
    // Both offsets run up to and including the size, so the empty range at each place, the end
    // included, is read too. For 11 bytes that makes 12 * 13 / 2 = 78 ranges.
    for (std::size_t from = 0; from <= expected.size(); ++from) {
        for (std::size_t to = from; to <= expected.size(); ++to) {
            const std::string range = expected.substr(from, to - from);
            EXPECT_EQ(buffer.read(from, to), range) << "read " << from << ", " << to;
            EXPECT_EQ(Joined(buffer.pieces(from, to)), range) << "pieces " << from << ", " << to;
        }
    }
}

struct EditRow {
    const char* name;
    std::string initial;
    std::vector<Edit> edits;
    std::string text;
};

// Each edit's offsets refer to the text left by the edits before it. In "insert far from the last
// insert", x at 9 gives 012345678x9, y at 1 gives 0y12345678x9, and that is 12 bytes long, so z at
// 12 goes to the very end. Texts with NUL bytes are built with an explicit length, because a plain
// literal would stop at the first NUL. The literal with \xfe is broken before the "a", since a
// hexadecimal escape would otherwise take the "a" as one more digit.
const EditRow kEditRows[] = {
    {"empty buffer", "", {}, ""},
    {"built from a text", "1 2 2 0 3 0", {}, "1 2 2 0 3 0"},
    {"insert into an empty buffer", "", {InsertAt(0, "5 0")}, "5 0"},
    {"insert at the start", "2 0", {InsertAt(0, "1 1 ")}, "1 1 2 0"},
    {"insert at the end", "1 1", {InsertAt(3, " 2 0")}, "1 1 2 0"},
    {"insert in the middle", "1 0", {InsertAt(1, "23")}, "123 0"},
    {"insert nothing", "abc", {InsertAt(1, "")}, "abc"},
    {"typing one byte after another",
     "",
     {InsertAt(0, "a"), InsertAt(1, "b"), InsertAt(2, "c")},
     "abc"},
    {"typing backwards at the start",
     "",
     {InsertAt(0, "c"), InsertAt(0, "b"), InsertAt(0, "a")},
     "abc"},
    {"insert far from the last insert",
     "0123456789",
     {InsertAt(9, "x"), InsertAt(1, "y"), InsertAt(12, "z")},
     "0y12345678x9z"},
    {"erase at the start", "1 2 0", {EraseRange(0, 2)}, "2 0"},
    {"erase at the end", "1 2 0", {EraseRange(3, 5)}, "1 2"},
    {"erase in the middle", "1 2 0", {EraseRange(1, 4)}, "10"},
    {"erase everything", "1 2 0", {EraseRange(0, 5)}, ""},
    {"erase an empty range", "abc", {EraseRange(2, 2)}, "abc"},
    {"erase an empty range at the end", "abc", {EraseRange(3, 3)}, "abc"},
    {"erase from an empty buffer", "", {EraseRange(0, 0)}, ""},
    {"backspace after typing", "", {InsertAt(0, "ab"), EraseRange(1, 2), InsertAt(1, "c")}, "ac"},
    {"erase across the last insert",
     "0123456789",
     {InsertAt(5, "xyz"), EraseRange(3, 10)},
     "012789"},
    {"erase before the last insert",
     "0123456789",
     {InsertAt(8, "x"), EraseRange(1, 3)},
     "034567x89"},
    {"erase after the last insert", "0123456789", {InsertAt(2, "x"), EraseRange(6, 9)}, "01x23489"},
    {"insert into what was erased",
     "0123456789",
     {EraseRange(2, 8), InsertAt(2, "abc")},
     "01abc89"},
    {"assign replaces the whole text", "1 2 2 0 3 0", {AssignText("5 0")}, "5 0"},
    {"assign an empty text", "1 2 2 0 3 0", {AssignText("")}, ""},
    {"assign after edits",
     "abc",
     {InsertAt(1, "xyz"), EraseRange(0, 2), AssignText("12345")},
     "12345"},
    {"edit after assign",
     "abc",
     {AssignText("12345"), InsertAt(5, "6"), EraseRange(0, 1)},
     "23456"},
    {"embedded NUL bytes are kept",
     "a",
     {InsertAt(1, std::string("\0b\0", 3))},
     std::string("a\0b\0", 4)},
    {"bytes that are not UTF-8 are kept",
     "a",
     {InsertAt(0, "\xff\xfe"), InsertAt(3, "\x80")},
     "\xff\xfe"
     "a\x80"},
    {"insert a text larger than the buffer",
     "ab",
     {InsertAt(1, std::string(200, 'x'))},
     "a" + std::string(200, 'x') + "b"},
    {"replace by pieces, empty ones among them",
     "0123456789",
     {JoinAt(2, 5, {"ab", "", "cd"})},
     "01abcd56789"},
    {"replace by no pieces erases", "abc", {JoinAt(0, 2, {})}, "c"},
    {"replace by pieces larger than the buffer",
     "ab",
     {JoinAt(1, 1, {std::string(100, 'x'), std::string(100, 'y')})},
     "a" + std::string(100, 'x') + std::string(100, 'y') + "b"},
};

TEST(TextBuffer, EditsGiveTheTextAndEveryRange)
{
    for (const EditRow& row : kEditRows) {
        SCOPED_TRACE(row.name);
        // A fresh buffer for each row, so no row depends on the edits of another; the contents are
        // checked once, after the row's last edit.
        TextBuffer buffer(row.initial);
        for (const Edit& edit : row.edits) {
            Apply(buffer, edit);
        }
        ExpectHolds(buffer, row.text);
    }
}

TEST(TextBuffer, DefaultIsEmpty)
{
    const TextBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size(), 0U);
    EXPECT_EQ(buffer.text(), "");
    EXPECT_EQ(buffer.read(0, 0), "");
    EXPECT_EQ(Joined(buffer.pieces(0, 0)), "");
    EXPECT_EQ(buffer.utf16Size(), 0U);
    EXPECT_EQ(buffer.toUtf16(0), 0U);
    EXPECT_EQ(buffer.fromUtf16(0), 0U);
}

// A range that straddles the place of the last change comes in two pieces at most, and one
// that lies on either side of it in one piece whose bytes are the buffer's own.
TEST(TextBuffer, PiecesLieInTheBufferWithoutACopy)
{
    TextBuffer buffer("0123456789");
    // Makes the text 01234abc56789, 13 bytes. The checks below take the place of the split from
    // `whole` and do not assume where it falls.
    buffer.insert(5, "abc");
    const auto whole = buffer.pieces(0, buffer.size());
    EXPECT_EQ(Joined(whole), "01234abc56789");
    // Views of the same bytes stay the same until the next change.
    const auto again = buffer.pieces(0, buffer.size());
    // EXPECT_EQ on two `const char*` compares the addresses and not the characters, which is what
    // shows that nothing was copied.
    EXPECT_EQ(again.first.data(), whole.first.data());
    EXPECT_EQ(again.second.data(), whole.second.data());
    // A range inside one piece is a view into that piece.
    for (std::size_t from = 0; from < buffer.size(); ++from) {
        const auto one = buffer.pieces(from, from + 1);
        // With exactly one byte in the two views together, one of them is empty and the other
        // holds the byte, which the next line relies on.
        ASSERT_EQ(one.first.size() + one.second.size(), 1U) << "at " << from;
        const std::string_view byte = one.first.empty() ? one.second : one.first;
        const std::string_view& holder = from < whole.first.size() ? whole.first : whole.second;
        // Turns an offset in the text into one in the view that holds it: if the first view had 8
        // bytes, offset 9 would be byte 1 of the second.
        const std::size_t inHolder = from < whole.first.size() ? from : from - whole.first.size();
        EXPECT_EQ(byte.data(), holder.data() + inHolder) << "at " << from;
    }
}

// The UTF-16 length of `utf8`, as Qt counts it: one unit per character, two for a character
// outside the Basic Multilingual Plane (a four-byte sequence).
std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        // `char` may be signed; without the cast a lead byte such as 0xF0 would be negative and
        // the comparison below would never find a four-byte character.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            // Continuation bytes (binary 10xxxxxx) have been skipped, so each character is counted
            // once, at its lead byte. U+1F600 is F0 9F 98 80: the F0 adds 2 and the other three
            // bytes add nothing.
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

struct Utf16Row {
    const char* name;
    std::string text;
    // Pairs of a byte offset on a character boundary and its UTF-16 offset.
    std::vector<std::pair<std::size_t, std::size_t>> offsets;
    // Equals the UTF-16 offset in the row's last pair, which stands for the end of the text.
    std::size_t utf16Size;
};

// In the row with U+1F600 between "a" and "b" the character takes bytes 1 to 4 and units 1 and 2,
// so "b" is at byte 5 and unit 3. A row need not list every boundary: the ASCII one leaves out 2
// and 3.
const Utf16Row kUtf16Rows[] = {
    {"ASCII", "1 2 0", {{0, 0}, {1, 1}, {4, 4}, {5, 5}}, 5},
    {"two-byte letters", "\u017elu\u0165", {{0, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 4}}, 4},
    {"three-byte sign", "1\u20ac2", {{0, 0}, {1, 1}, {4, 2}, {5, 3}}, 3},
    {"four-byte character counts two units", "a\U0001F600b", {{0, 0}, {1, 1}, {5, 3}, {6, 4}}, 4},
    {"four-byte characters side by side", "\U0001F600\U00010348", {{0, 0}, {4, 2}, {8, 4}}, 4},
    {"combining mark is a character of its own", "e\u0301x", {{0, 0}, {1, 1}, {3, 2}, {4, 3}}, 3},
    {"only a multibyte character", "\u00e9", {{0, 0}, {2, 1}}, 1},
    {"no-break space and tab", "1\u00a0\t2", {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}}, 4},
};

TEST(TextBuffer, CountsUtf16Units)
{
    for (const Utf16Row& row : kUtf16Rows) {
        SCOPED_TRACE(row.name);
        // The same text once as built, and once with the gap in its middle.
        TextBuffer built(row.text);
        TextBuffer edited(row.text.substr(row.text.size() / 2));
        edited.insert(0, row.text.substr(0, row.text.size() / 2));
        for (const TextBuffer* buffer : {&built, &edited}) {
            ASSERT_EQ(buffer->text(), row.text);
            EXPECT_EQ(buffer->utf16Size(), row.utf16Size);
            for (const auto& [bytes, units] : row.offsets) {
                // On a character boundary the two conversions undo each other, so each pair is
                // checked in both directions.
                EXPECT_EQ(buffer->toUtf16(bytes), units) << "byte offset " << bytes;
                EXPECT_EQ(buffer->fromUtf16(units), bytes) << "UTF-16 offset " << units;
            }
        }
    }
}

TEST(TextBuffer, SnapsOffsetsInsideACharacterToItsEdges)
{
    for (const Utf16Row& row : kUtf16Rows) {
        SCOPED_TRACE(row.name);
        TextBuffer edited(row.text.substr(row.text.size() / 2));
        edited.insert(0, row.text.substr(0, row.text.size() / 2));
        // Each listed offset is a boundary; every offset between two neighbouring boundaries
        // snaps back to the first and forward to the second.
        for (std::size_t k = 0; k + 1 < row.offsets.size(); ++k) {
            const std::size_t from = row.offsets[k].first;
            const std::size_t to = row.offsets[k + 1].first;
            EXPECT_EQ(edited.snapBack(from), from);
            EXPECT_EQ(edited.snapForward(from), from);
            // For the three-byte sign at bytes 1 to 3, the offsets 2 and 3 must go back to 1 and
            // forward to 4.
            for (std::size_t inside = from + 1; inside < to; ++inside) {
                const bool continuation =
                    (static_cast<unsigned char>(row.text[inside]) & 0xC0) == 0x80;
                if (!continuation) {
                    continue; // a boundary the row does not list, such as within ASCII
                }
                EXPECT_EQ(edited.snapBack(inside), from) << "offset " << inside;
                EXPECT_EQ(edited.snapForward(inside), to) << "offset " << inside;
            }
        }
        const std::size_t size = row.text.size();
        EXPECT_EQ(edited.snapBack(size), size);
        // An offset beyond the text is brought down to the size: for a 5-byte text, 12 becomes 5
        // in both directions.
        EXPECT_EQ(edited.snapForward(size + 7), size) << "past the end";
        EXPECT_EQ(edited.snapBack(size + 7), size) << "past the end";
    }
}

TEST(TextBuffer, Utf16CountFollowsEditsThatAddAndRemoveMultibyteText)
{
    // The counts are asked for before and after each change, so a count left over from the earlier
    // text would show up as a wrong answer.
    TextBuffer buffer("1 2 0");
    EXPECT_EQ(buffer.utf16Size(), 5U);
    buffer.insert(2, "\U0001F600");
    EXPECT_EQ(buffer.utf16Size(), 7U);
    // The text is now "1 ", the four-byte character and "2 0": 9 bytes and 7 units. Unit 4 is the
    // "2" after the character's two units, at byte 6.
    EXPECT_EQ(buffer.toUtf16(9), 7U);
    EXPECT_EQ(buffer.fromUtf16(4), 6U);
    buffer.erase(2, 6);
    EXPECT_EQ(buffer.utf16Size(), 5U);
    EXPECT_EQ(buffer.toUtf16(4), 4U);
    EXPECT_EQ(buffer.fromUtf16(4), 4U);
    buffer.assign("\u017e");
    EXPECT_EQ(buffer.utf16Size(), 1U);
    buffer.assign("ab");
    EXPECT_EQ(buffer.utf16Size(), 2U);
    EXPECT_EQ(buffer.fromUtf16(2), 2U);
    const std::vector<std::string_view> parts{"\u017e", "c", "\U0001F600"};
    buffer.replaceJoined(1, 2, parts);
    // The "b" has given way to three pieces, leaving "a", a two-byte letter, "c" and a four-byte
    // character: 1 + 1 + 1 + 2 = 5 units. Byte 3 follows the two-byte letter, hence 2 units.
    EXPECT_EQ(buffer.utf16Size(), 5U);
    EXPECT_EQ(buffer.toUtf16(3), 2U);
}

// Characters the random edits draw from, of every UTF-8 length and some that a tree text
// refuses, so that byte and UTF-16 offsets part ways.
constexpr const char* kPieces[] = {
    "0", "1", " ", "-", "7", "\t", "\n", "\u00a0", "\u017e", "\u20ac", "\U0001F600", "e\u0301",
};

// The byte offsets of `model` that start a character (and its end).
std::vector<std::size_t> Boundaries(const std::string& model)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < model.size(); ++i) {
        if ((static_cast<unsigned char>(model[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    starts.push_back(model.size());
    return starts;
}

// Seeded random inserts, erases and now and then an assign, at character boundaries, against
// a std::string doing the same; every answer of the buffer is compared after every edit.
TEST(TextBuffer, AgreesWithAStringUnderRandomEdits)
{
    constexpr int kRuns = 40;
    constexpr int kEditsPerRun = 400;
    // A fixed seed repeats the same edits on each run with the same standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20261222);
    // Gives a number from 0 to bound - 1. The bound must be at least 1, as 0 - 1 would wrap to the
    // largest value.
    const auto choose = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    for (int run = 0; run < kRuns; ++run) {
        std::string model;
        TextBuffer buffer;
        std::vector<std::string> done;
        for (int step = 0; step < kEditsPerRun; ++step) {
            const std::vector<std::size_t> starts = Boundaries(model);
            const std::size_t at = starts[choose(starts.size())];
            Edit edit;
            // Of the 20 values, 0 assigns, 1 to 9 insert and 10 to 19 erase. An empty model has
            // nothing to erase, so there these last ten insert as well.
            const std::size_t kind = choose(20);
            if (kind == 0) {
                std::string text;
                // The count may be 0, so an assign of the empty text occurs too.
                for (std::size_t n = choose(30); n > 0; --n) {
                    text += kPieces[choose(std::size(kPieces))];
                }
                edit = AssignText(text);
            } else if (kind < 10 || model.empty()) {
                std::string text;
                // Mostly a character as typed, sometimes a pasted run.
                for (std::size_t n = choose(4) == 0 ? 1 + choose(40) : 1; n > 0; --n) {
                    text += kPieces[choose(std::size(kPieces))];
                }
                edit = InsertAt(at, text);
            } else {
                // The second boundary is drawn on its own and may lie before `at`, so the pair is
                // put in order below; two equal picks make an erase of nothing.
                std::size_t to = starts[choose(starts.size())];
                edit = at <= to ? EraseRange(at, to) : EraseRange(to, at);
            }
            Apply(buffer, edit);
            Apply(model, edit);
            done.push_back(edit.kind == Edit::Insert  ? "insert " + std::to_string(edit.from)
                           : edit.kind == Edit::Erase ? "erase " + std::to_string(edit.from) + "-" +
                                                            std::to_string(edit.to)
                                                      : "assign");
            // gtest evaluates what is streamed to an ASSERT only when it fails, so the long list
            // of steps is not put together after each good edit.
            const auto trace = [&done] {
                std::string steps;
                for (const std::string& s : done) {
                    steps += s + "; ";
                }
                return steps;
            };
            ASSERT_EQ(buffer.size(), model.size()) << trace();
            ASSERT_EQ(buffer.text(), model) << trace();
            for (int probe = 0; probe < 4; ++probe) {
                // These offsets may fall inside a character, unlike those of the edits: reading by
                // bytes must work at any offset. The + 1 lets the end be drawn.
                std::size_t from = choose(model.size() + 1);
                std::size_t to = choose(model.size() + 1);
                if (from > to) {
                    std::swap(from, to);
                }
                const std::string range = model.substr(from, to - from);
                ASSERT_EQ(buffer.read(from, to), range) << trace();
                ASSERT_EQ(Joined(buffer.pieces(from, to)), range) << trace();
                // An empty text has no byte to read, and choose(0) would break its precondition.
                if (!model.empty()) {
                    const std::size_t i = choose(model.size());
                    ASSERT_EQ(buffer.at(i), model[i]) << "at " << i << "; " << trace();
                }
            }
            // The edit has moved the boundaries, so those in `starts` no longer fit the text.
            const std::vector<std::size_t> after = Boundaries(model);
            ASSERT_EQ(buffer.utf16Size(), Utf16Length(model)) << trace();
            const std::size_t boundary = after[choose(after.size())];
            const std::size_t units = Utf16Length(std::string_view(model).substr(0, boundary));
            ASSERT_EQ(buffer.toUtf16(boundary), units) << trace();
            ASSERT_EQ(buffer.fromUtf16(units), boundary) << trace();
        }
    }
}

// A megabyte typed one byte at a time at the end, and erased one byte at a time from the
// middle, which moves the gap over the whole text in small steps.
TEST(TextBuffer, KeepsALargeTextThroughManySmallEdits)
{
    constexpr std::size_t kSize = 1 << 20;
    TextBuffer buffer;
    std::string model;
    for (std::size_t i = 0; i < kSize; ++i) {
        const char c = static_cast<char>('0' + i % 10);
        // The view covers one local char with no NUL after it, hence the explicit length of 1.
        buffer.insert(buffer.size(), std::string_view(&c, 1));
        model += c;
    }
    ASSERT_EQ(buffer.text(), model);
    for (std::size_t i = 0; i < 1000; ++i) {
        // The divisor is one less than the present size, so `at` is never the last byte and `at +
        // 1` stays in range while the text shrinks. The steps go 0, 7919, 15838 and so on, and
        // first wrap at i = 133: 1053227 % 1048442 = 4785.
        const std::size_t at = (i * 7919) % (model.size() - 1);
        buffer.erase(at, at + 1);
        model.erase(at, 1);
    }
    ASSERT_EQ(buffer.text(), model);
    EXPECT_EQ(buffer.read(kSize / 2, kSize / 2 + 100), model.substr(kSize / 2, 100));
    EXPECT_EQ(buffer.utf16Size(), model.size());
}

} // namespace
