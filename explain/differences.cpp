// Every place where two built trees differ.

#include "explain/differences.h"

Differences FindDifferences(const TreeAndText&, const TreeAndText&)
{
    return {};
}
