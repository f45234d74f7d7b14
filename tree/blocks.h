#pragma once

// Memory for the big arrays of a request: its sequences, node arrays and per-node scratch.
//
// A block of at least kBigBlockBytes is a whole number of 2 MiB and, on Linux, kept to small
// pages. A 2 MiB page is cheap to fault in only while the kernel has free runs of 2 MiB that
// it has not yet handed back to a hypervisor (a balloon reports such runs a few seconds after
// they are freed, and the host then faults them in again 4 kB at a time): so a first call on
// huge pages took up to seven times as long in one fresh process as in the next, by how long
// ago other processes had freed memory. Small pages cost the same every time. A few
// freed big blocks are kept for the next request, which then writes into pages it already
// has; nothing of a request is read from them. They stay kept until ReleaseCachedBlocks gives
// them back, which a program calls once requests have stopped following each other quickly.
// Smaller blocks come from operator new.

#include <cstddef>
#include <limits>
#include <new>
#include <utility>
#include <vector>

inline constexpr std::size_t kBigBlockBytes = std::size_t{1} << 20;

// At least `bytes` bytes, aligned for any object; throws std::bad_alloc. O(1) but for the
// pages the kernel hands over on first touch.
void* AllocateBlock(std::size_t bytes);

// Gives back a block from AllocateBlock, with the `bytes` it was asked for. O(1).
void ReleaseBlock(void* block, std::size_t bytes) noexcept;

// Gives every kept block back to the system, and with glibc also the free memory at the top
// and inside the C library's heap (malloc_trim). The next request then starts on fresh pages,
// as the first one of a process does. Safe at any time and from any thread; blocks in use are
// not touched. O(kept blocks + size of the heap).
void ReleaseCachedBlocks() noexcept;

// The bytes of the blocks kept for the next request, headers included. O(1).
std::size_t CachedBlockBytes() noexcept;

// A standard allocator over AllocateBlock. Elements made without a value are default-initialised
// rather than zeroed, so an array sized once up front costs nothing until it is written: every
// user writes an element before it reads it.
template <class T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(AllocateBlock(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        ReleaseBlock(block, count * sizeof(T));
    }

    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }

    template <class U, class... Arguments>
    void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }

    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

// An array whose storage comes from AllocateBlock.
template <class T>
using BlockVector = std::vector<T, BlockAllocator<T>>;
