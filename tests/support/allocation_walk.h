#pragma once

// Every allocation of an operation made to fail in turn, as SQLite's tests walk theirs: the
// operation runs with its first allocation failing, then afresh with its second failing, and so
// on, until a run asks for fewer allocations than the number of the one set to fail, so that it
// ran whole. Either the one allocation fails alone, or every one after it too (Failing), so that
// what a failure leads to, putting things back included, cannot get memory either. Needs the
// replaced operator new (support/failing_allocations.h); only what goes through it is counted.

#include "support/failing_allocations.h"

#include <cstddef>

// `prepare()` sets up each run, with allocations working; `run()` makes the operation;
// `afterFailure()` checks, with allocations working again, what a run whose allocation failed
// left. Returns how many allocations the whole operation asks for.
template <class Prepare, class Run, class AfterFailure>
std::size_t WalkAllocations(Failing failing, Prepare&& prepare, Run&& run,
                            AfterFailure&& afterFailure)
{
    for (std::size_t n = 1;; ++n) {
        prepare();
        bool failed = false;
        {
            const FailingNthAllocation armed(n, failing);
            run();
            failed = FailingNthAllocation::Asked() >= n;
        }
        if (!failed) {
            return n - 1;
        }
        afterFailure();
    }
}
