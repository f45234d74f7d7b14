#pragma once

// Allocations that fail as they do when memory runs out. Linking tests/support/
// failing_allocations.cpp replaces the global operator new of the whole executable: while a
// FailingAllocations lives, every allocation of at least its size throws std::bad_alloc (or
// returns null for the nothrow forms); smaller ones, such as those of a report, still succeed.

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
