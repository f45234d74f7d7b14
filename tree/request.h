#pragma once

// The ladder of one request, written once for RunComparison and its twin that also tells
// where: tokenise both texts, check both encodings (each checked as it is read, the outcomes
// taken in this order all the same), build both trees, test the first tree's balance, compare.
// Each step runs only when the one before passed, and the errors of a step leave the request as
// they were raised, the same objects rethrown.
//
// An observer hears of the outcome while what decided it is still alive; RunComparison's
// observer does nothing, so its request is the ladder alone. A sequence is dropped as soon as
// its tree is built, so a request holds at most one sequence beside the two trees. A request
// that ends with an error gives back every block it freed into the cache, so that what the
// caller does next (show the error) finds memory free.

#include "tree/blocks.h"
#include "tree/difference.h"
#include "tree/tree.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// Gives back the cached blocks when the scope it guards is left by an exception. Made first in
// a scope, it runs after everything else made there has been freed.
class ReleaseCachedBlocksOnError {
public:
    ReleaseCachedBlocksOnError() = default;
    ReleaseCachedBlocksOnError(const ReleaseCachedBlocksOnError&) = delete;
    ReleaseCachedBlocksOnError& operator=(const ReleaseCachedBlocksOnError&) = delete;
    ~ReleaseCachedBlocksOnError()
    {
        if (std::uncaught_exceptions() > exceptions_) {
            ReleaseCachedBlocks();
        }
    }

private:
    int exceptions_ = std::uncaught_exceptions();
};

// An observer has these members, each called at most once, `text` 1 or 2:
//   ConversionFailed(ConversionError& error, int text, std::string_view source)
//       the text `source` has a token that does not convert; the error is rethrown after.
//   Read(const tPole& sequence, int text)
//       the sequence of that text is read; before any of the members below for that text.
//   Refused(const tPole& sequence, int text)
//       the sequence of that text encodes no tree; the line is "-1".
//   RangeFailed(RangeError& error, const tPole& sequence, int text)
//       building that text's tree met a negative child count; the error is rethrown after.
//   Unbalanced(const tStrom& firstTree, const tStrom& secondTree)
//       the first tree is not balanced; the line is "0".
//   Compared(const tStrom& firstTree, const tStrom& secondTree, const ComparisonState& state,
//            const DifferenceFinding& finding)
//       the comparison ran; `state` holds its findings, the line is written from `finding`.
template <class Observer>
std::string RunRequest(std::string_view first, std::string_view second, Observer& observer)
{
    const ReleaseCachedBlocksOnError releaseOnError;
    // Each text is checked as it is read (ReadSequence); the outcomes are taken in the
    // ladder's order all the same.
    const auto parse = [&observer](std::string_view text, int which) {
        SequenceRead read;
        try {
            read = ReadSequence(text);
        } catch (ConversionError& error) {
            observer.ConversionFailed(error, which, text);
            throw;
        }
        observer.Read(read.sequence, which);
        return read;
    };
    // The first tree's balance is tested while it is built; only the ladder's step for it looks
    // at the answer.
    bool firstBalanced = false;
    const auto build = [&observer, &firstBalanced](const SequenceRead& read, int which) {
        try {
            return which == 1 ? BuildTree(read.sequence, read.shape, firstBalanced)
                              : BuildTree(read.sequence, read.shape);
        } catch (RangeError& error) {
            observer.RangeFailed(error, read.sequence, which);
            throw;
        }
    };
    SequenceRead firstRead = parse(first, 1);
    SequenceRead secondRead = parse(second, 2);
    if (!firstRead.shape.encodesTree) {
        observer.Refused(firstRead.sequence, 1);
        return "-1";
    }
    if (!secondRead.shape.encodesTree) {
        observer.Refused(secondRead.sequence, 2);
        return "-1";
    }
    const tStrom firstTree = build(firstRead, 1);
    tPole().swap(firstRead.sequence);
    const tStrom secondTree = build(secondRead, 2);
    tPole().swap(secondRead.sequence);
    if (!firstBalanced) {
        observer.Unbalanced(firstTree, secondTree);
        return "0";
    }
    ComparisonState state;
    const DifferenceFinding finding =
        ClassifyDifference(firstTree.nodes.front(), secondTree.nodes.front(), state);
    observer.Compared(firstTree, secondTree, state, finding);
    return ResultLine(finding);
}
