// The request without places: the shared ladder with an observer that does nothing.

#include "tree/comparison.h"

#include "tree/request.h"

namespace {

struct NoPlaces {
    void ConversionFailed(ConversionError&, int, std::string_view) {}
    void Read(const tPole&, int) {}
    void Refused(const tPole&, int) {}
    void RangeFailed(RangeError&, const tPole&, int) {}
    void Unbalanced(const tStrom&, const tStrom&) {}
    void Compared(const tStrom&, const tStrom&, const ComparisonState&, const DifferenceFinding&) {}
};

} // namespace

std::string RunComparison(std::string_view first, std::string_view second)
{
    NoPlaces observer;
    return RunRequest(first, second, observer);
}
