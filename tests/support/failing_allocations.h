#pragma once

// Allocations that fail as they do when memory runs out. Linking tests/support/
// failing_allocations.cpp replaces the global operator new of the whole executable: while a
// FailingAllocations lives, every allocation of at least its size throws std::bad_alloc (or
// returns null for the nothrow forms); smaller ones, such as those of a report, still succeed.
// While an AllocationBudget lives, an allocation fails when it would take the memory in use past
// the budget, so that memory held anywhere takes room from every allocation. While a
// FailingNthAllocation lives, the N-th allocation after its start fails and no other: with
// WalkAllocations (support/allocation_walk.h), an operation is tried with each of its
// allocations failing in turn.

#include <cstddef>

class FailingAllocations {
public:
    // Allocations of `from` bytes or more fail until the object is destroyed; 0 fails nothing.
    explicit FailingAllocations(std::size_t from);
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations();

    // Lets allocations succeed again before the object goes (a relief that frees memory).
    static void Disarm();
};

class AllocationBudget {
public:
    // The memory in use is what operator new has handed out and not taken back, in usable bytes,
    // plus what `kept` reports (memory held apart from operator new, such as a cache of blocks
    // from malloc); the budget is what is in use now plus `room`. `kept` must not allocate
    // through operator new.
    AllocationBudget(std::size_t room, std::size_t (*kept)() noexcept);
    AllocationBudget(const AllocationBudget&) = delete;
    AllocationBudget& operator=(const AllocationBudget&) = delete;
    ~AllocationBudget();
};

// Which allocations a FailingNthAllocation makes fail: the N-th alone, as when memory runs out
// for a moment, or the N-th and every one after it, as when it stays out.
enum class Failing { Once, FromThenOn };

class FailingNthAllocation {
public:
    // The `n`-th allocation from now on fails (1 is the next one), and with FromThenOn every one
    // after it, until the object goes.
    explicit FailingNthAllocation(std::size_t n, Failing failing = Failing::Once);
    FailingNthAllocation(const FailingNthAllocation&) = delete;
    FailingNthAllocation& operator=(const FailingNthAllocation&) = delete;
    ~FailingNthAllocation();

    // The allocations asked for since the start, the failed ones among them.
    static std::size_t Asked();
};

// What operator new has handed out and not taken back, in usable bytes.
std::size_t BytesHandedOut();
