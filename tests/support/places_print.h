#pragma once

// Readable test failures for the places of an answer: spans as [begin, end), marks with their
// role. Found by gtest through argument-dependent lookup, so they live beside the types.

#include "explain/where.h"

#include <ostream>

inline void PrintTo(const TextSpan& span, std::ostream* out)
{
    *out << '[' << span.begin << ", " << span.end << ')';
}

inline void PrintTo(const Mark& mark, std::ostream* out)
{
    PrintTo(mark.span, out);
    *out << (mark.role == MarkRole::Place ? " place" : " context");
}
