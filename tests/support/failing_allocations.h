#pragma once

// Allocations that fail as they do when memory runs out. Linking tests/support/
// failing_allocations.cpp replaces the global operator new of the whole executable: while a
// FailingAllocations lives, every allocation of at least its size throws std::bad_alloc (or
// returns null for the nothrow forms); smaller ones, such as those of a report, still succeed.
// While an AllocationBudget lives, an allocation fails when it would take the memory in use past
// the budget, so that memory held anywhere takes room from every allocation.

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
