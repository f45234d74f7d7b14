// The ladder of one request: tokenise both texts, check both encodings, build both trees, test
// the first tree's balance, compare. Each step runs only when the one before passed, and the
// errors of a step leave the request as they were raised.
//
// A sequence is dropped as soon as its tree is built, so a request holds at most one sequence
// beside the two trees. A request that ends with an error gives back every block it freed
// into the cache, so that what the caller does next (show the error) finds memory free.

#include "tree/comparison.h"

#include "tree/blocks.h"
#include "tree/difference.h"
#include "tree/tree.h"

#include <cstddef>
#include <exception>
#include <string>

namespace {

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

} // namespace

std::string RunComparison(std::string_view first, std::string_view second)
{
    const ReleaseCachedBlocksOnError releaseOnError;
    tPole firstSequence = ParseSequence(first);
    tPole secondSequence = ParseSequence(second);
    std::ptrdiff_t firstPosition = -1;
    if (!CheckSequence(firstSequence, firstPosition)) {
        return "-1";
    }
    std::ptrdiff_t secondPosition = -1;
    if (!CheckSequence(secondSequence, secondPosition)) {
        return "-1";
    }
    const tStrom firstTree = BuildTree(firstSequence);
    tPole().swap(firstSequence);
    const tStrom secondTree = BuildTree(secondSequence);
    tPole().swap(secondSequence);
    if (!IsBalanced(firstTree.nodes.front())) {
        return "0";
    }
    const DifferenceFinding finding =
        ClassifyDifference(firstTree.nodes.front(), secondTree.nodes.front());
    switch (finding.kind) {
    case DifferenceKind::LabelExchange:
        return "1 " + std::to_string(finding.firstNumber) + " " +
               std::to_string(finding.secondNumber);
    case DifferenceKind::LeafDifference:
        return "1 " + std::to_string(finding.firstNumber);
    case DifferenceKind::NoFinding:
        break;
    }
    return "1";
}
