#pragma once

// Tree texts, the number sequences they hold, and the node trees built from them.
//
// A tree text lists the nodes of a rooted, ordered tree in preorder, each as its label followed
// by its number of children, the numbers separated by runs of spaces: "1 2 2 0 3 0" is a root 1
// with the leaves 2 and 3.

#include "tree/blocks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The numbers of one tree text in the order they stand.
using tPole = BlockVector<std::int32_t>;

struct tUzel;

// The children of one node, first to last: `size()` nodes side by side in their tree's node
// array. Twelve bytes, so that a node takes sixteen: the address of the first child is kept as
// bytes next to the 32-bit count, which spares the padding an aligned pointer would need.
class ChildNodes {
public:
    ChildNodes() = default;
    ChildNodes(const tUzel* first, std::uint32_t count);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const tUzel* begin() const;
    const tUzel* end() const;
    const tUzel& operator[](std::size_t index) const;
    const tUzel& front() const;
    const tUzel& back() const;

private:
    std::uint32_t count_;
    unsigned char first_[sizeof(const tUzel*)];
};

// One node: its label and its children, first to last.
struct tUzel {
    std::int32_t value;
    ChildNodes children;
};
static_assert(sizeof(tUzel) == 2 * sizeof(std::int32_t) + sizeof(const tUzel*));

inline ChildNodes::ChildNodes(const tUzel* first, std::uint32_t count) : count_(count)
{
    std::memcpy(first_, &first, sizeof first);
}

inline const tUzel* ChildNodes::begin() const
{
    const tUzel* first;
    std::memcpy(&first, first_, sizeof first);
    return first;
}

inline const tUzel* ChildNodes::end() const
{
    return begin() + count_;
}

inline const tUzel& ChildNodes::operator[](std::size_t index) const
{
    return begin()[index];
}

inline const tUzel& ChildNodes::front() const
{
    return *begin();
}

inline const tUzel& ChildNodes::back() const
{
    return end()[-1];
}

// A tree made by BuildTree. It owns every node; destroying it frees them all at once.
// nodes.front() is the root. The children of every node are one run of `nodes`, and the runs
// follow one another in the preorder of their parents: the root's children first, then those
// of its first child, and so on. So every node stands after its parent, and the descendants of
// any node x are the one run from x.children.begin() up to the children.begin() of the last
// node of x's subtree in preorder (a leaf, reached by always taking the last child); a leaf's
// children.begin() is where the next run would start. `nodes` must not be resized.
struct tStrom {
    BlockVector<tUzel> nodes;
};

// A byte range [begin, end) of one text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// A token that is not a 32-bit integer; its message is "'<token>' is not a valid integer value".
// A token may hold NUL bytes, where what(), a C string, ends: Message() has the whole message.
// Copies share the message, so copying never throws. `token` must lie inside the text being
// read, so that Locate can find it there.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string_view token);

    const char* what() const noexcept override;
    // Every byte of the message. O(1).
    std::string_view Message() const noexcept;

    // The text (1 or 2) that holds the token and the token's bytes in it, once Locate has run;
    // before that 0 and an empty span.
    int text() const { return text_; }
    TextSpan span() const { return span_; }

    // Records that the token stands in `source`, the text `text` of the request, which must be
    // the text whose ParseSequence raised this error and still be alive. A token that does not
    // lie inside `source` leaves text() at 0. O(1).
    void Locate(int text, std::string_view source);

private:
    std::shared_ptr<const std::string> message_;
    const char* tokenAt_;
    std::size_t tokenSize_;
    int text_ = 0;
    TextSpan span_;
};

// A negative child count met by BuildTree; what() is "Range check error".
class RangeError : public std::runtime_error {
public:
    RangeError();

    // The text (1 or 2) and the bytes of the negative child count in it, as set by Locate;
    // before that 0 and an empty span.
    int text() const { return text_; }
    TextSpan span() const { return span_; }

    // Records where the count stands. O(1).
    void Locate(int text, TextSpan span)
    {
        text_ = text;
        span_ = span;
    }

private:
    int text_ = 0;
    TextSpan span_;
};

// The tokens of `text`, split at runs of spaces (code 32 and nothing else), each converted to a
// 32-bit integer: an optional sign and decimal digits, or, unsigned, hexadecimal digits after
// "$", "x", "X", "0x" or "0X" (leading zeros, then at most eight digits, read as signed).
// Throws ConversionError for the first token that is neither. O(length of text); the sequence
// is allocated once, for as many tokens as the text could hold (half its length, rounded up).
tPole ParseSequence(std::string_view text);

// How ParseSequence reads a text. Both give the same numbers and the same errors at the same
// tokens for every text; they differ only in speed.
//   Scalar  one token at a time: spaces found sixteen bytes a step, each token's digits
//           assembled on their own (the reader of every x86-64 processor and of other machines);
//   Vector  spaces, digits and signs found 32 bytes a step and the digits of four short tokens
//           assembled at once, in AVX2 (x86-64 processors that have it, found at run time).
enum class TokenReader { Scalar, Vector };

// The reader that ParseSequence uses: Vector where the processor has AVX2, unless
// UseTokenReader chose Scalar. O(1).
TokenReader CurrentTokenReader();

// Makes every later ParseSequence use `reader`; Vector on a processor without AVX2 gives
// Scalar. Meant for tests and benchmarks, which run both; not safe beside a running
// ParseSequence on another thread. O(1).
void UseTokenReader(TokenReader reader);

// ParseSequence with `reader`, whatever the current choice; Vector where the processor lacks
// AVX2 reads as Scalar. The same results and errors as ParseSequence.
tPole ParseSequence(std::string_view text, TokenReader reader);

// The bytes of the tokens of `text` (split as ParseSequence splits it) whose indices, counted
// from 0, `indices` lists in increasing order (repeats allowed; std::invalid_argument
// otherwise), in that order. Throws std::out_of_range for an index past the last token. One pass
// over the text up to the last token asked for, 256 bytes a step; nothing is converted.
std::vector<TextSpan> LocateTokens(std::string_view text, std::span<const std::size_t> indices);

// The same for a text of `tokenCount` tokens (its sequence's size): the indices in its first half
// are sought from its start, the others from its end, so the pass from each end stops at the
// token asked for nearest the other, and never passes the middle token. The errors are the
// same; a `tokenCount` that is not the text's gives wrong spans or std::out_of_range.
std::vector<TextSpan> LocateTokens(std::string_view text, std::span<const std::size_t> indices,
                                   std::size_t tokenCount);

// What CheckSequence, started at -1, finds in a sequence, and whether BuildTree would meet a
// negative child count in the tree it encodes.
struct SequenceShape {
    bool encodesTree = false;     // CheckSequence gives true
    std::ptrdiff_t position = -1; // where CheckSequence leaves `position`
    bool negativeCount = false;   // only when encodesTree: BuildTree raises RangeError
};

// A text's numbers, and their shape found in the same pass.
struct SequenceRead {
    tPole sequence;
    SequenceShape shape;
};

// ParseSequence(text), with the reader ParseSequence uses, and the shape of what it gives:
// the check is made on the numbers as they are written, a stretch of text at a time while they
// are still in the cache, instead of in a pass of its own. The same errors as ParseSequence.
// O(length of text).
SequenceRead ReadSequence(std::string_view text);

// Checks the node whose child count stands at `position` + 2 and then, in preorder, all of its
// subtree; `position` ends at the child count read last (or the first index found past the
// end). True when the sequence has even length and the walk stays inside it. Negative counts
// count as no children; labels are not read. The caller starts `position` at -1. O(length).
bool CheckSequence(const tPole& sequence, std::ptrdiff_t& position);

// The tree that `sequence` encodes; pairs after the root's subtree are not read.
// Requires a sequence that CheckSequence accepted (std::invalid_argument otherwise).
// Throws RangeError at a negative child count. O(nodes); the node array is allocated once at
// its final size, beside a stack of waiting parents of at most one entry per node.
tStrom BuildTree(const tPole& sequence);

// The same tree, for a sequence of the shape that ReadSequence found, which spares BuildTree
// its own walk; RangeError when the shape has a negative count, std::invalid_argument when it
// encodes no tree. A shape that is not the sequence's is undefined.
tStrom BuildTree(const tPole& sequence, const SequenceShape& shape);

// The same tree, and in `balanced` what IsBalanced would say of its root: the heights are taken
// as the nodes are built, each subtree's once it is complete, so no second walk is made. The
// same errors; beyond the build O(1) per node, and a stack of at most one entry per two nodes.
tStrom BuildTree(const tPole& sequence, const SequenceShape& shape, bool& balanced);

// `depth` plus the number of nodes on the longest path from `node` down to a leaf.
// `node` belongs to a tree made by BuildTree. O(size of the subtree).
std::int32_t TreeHeight(const tUzel& node, std::int32_t depth);

// True when, at every node of the subtree under `node`, the heights of any two of its subtrees
// differ by at most one. `node` belongs to a tree made by BuildTree. O(size of the subtree).
bool IsBalanced(const tUzel& node);
