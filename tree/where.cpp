// Where an answer is.

#include "tree/where.h"

#include "tree/comparison.h"

Answer RunComparisonWithPlaces(std::string_view first, std::string_view second)
{
    return {RunComparison(first, second), {}};
}
