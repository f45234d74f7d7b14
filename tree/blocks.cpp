// Big blocks and the cache of freed ones.
//
// Layout: a big block is one allocation of a whole number of 2 MiB, aligned to 2 MiB; its first
// kHeaderBytes hold the block's true size, and the caller gets the bytes after them. A block
// handed out again from the cache may be larger than its new request, so its size is read back
// from the header when it is freed, never derived from the request.
//
// The cache keeps up to kCachedBlocks freed blocks, kCachedBytes in all. A request takes the
// smallest cached block that is large enough; a freed block that does not fit evicts the
// smallest smaller one, or is freed. One mutex guards it; the lock is held for a few
// comparisons, never while memory is touched or given back.

#include "tree/blocks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(_WIN32) || defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kPageBytes = std::size_t{2} << 20;
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t) > sizeof(std::size_t)
                                         ? alignof(std::max_align_t)
                                         : sizeof(std::size_t);
constexpr std::size_t kCachedBlocks = 6;
constexpr std::size_t kCachedBytes = std::size_t{1} << 30;

struct CachedBlock {
    void* start = nullptr;
    std::size_t bytes = 0;
};

struct BlockCache {
    std::mutex lock;
    std::array<CachedBlock, kCachedBlocks> blocks;
    std::size_t bytes = 0;
};

BlockCache& TheCache()
{
    // Never destroyed: blocks may be freed while static objects are torn down. Made in place
    // rather than allocated, so that the functions that cannot throw reach it when memory has
    // run out, as a request that ran out gives back what is kept.
    alignas(BlockCache) static unsigned char storage[sizeof(BlockCache)];
    static BlockCache* const cache = ::new (static_cast<void*>(storage)) BlockCache;
    return *cache;
}

// One allocation of `bytes`, a whole number of pages, aligned to a page; null when there is
// no memory. Only FreePages gives it back. Windows' C library has no aligned_alloc, and what
// its _aligned_malloc returns must go back through _aligned_free.
void* AllocatePages(std::size_t bytes) noexcept
{
#ifdef _WIN32
    return _aligned_malloc(bytes, kPageBytes);
#else
    return std::aligned_alloc(kPageBytes, bytes);
#endif
}

void FreePages(void* start) noexcept
{
#ifdef _WIN32
    _aligned_free(start);
#else
    std::free(start);
#endif
}

// A cached block of at least `bytes`, or an empty one.
CachedBlock TakeCached(std::size_t bytes)
{
    BlockCache& cache = TheCache();
    const std::lock_guard guard(cache.lock);
    CachedBlock* best = nullptr;
    for (CachedBlock& block : cache.blocks) {
        if (block.start != nullptr && block.bytes >= bytes &&
            (best == nullptr || block.bytes < best->bytes)) {
            best = &block;
        }
    }
    if (best == nullptr) {
        return {};
    }
    const CachedBlock taken = std::exchange(*best, {});
    cache.bytes -= taken.bytes;
    return taken;
}

// Keeps `freed` in the cache, or gives back whichever block the cache has least use for.
void KeepOrFree(CachedBlock freed)
{
    BlockCache& cache = TheCache();
    {
        const std::lock_guard guard(cache.lock);
        CachedBlock* slot = nullptr;
        for (CachedBlock& block : cache.blocks) {
            if (block.start == nullptr) {
                slot = &block;
                break;
            }
            if (block.bytes < freed.bytes && (slot == nullptr || block.bytes < slot->bytes)) {
                slot = &block;
            }
        }
        if (slot != nullptr && cache.bytes - slot->bytes + freed.bytes <= kCachedBytes) {
            cache.bytes += freed.bytes - slot->bytes;
            freed = std::exchange(*slot, freed);
        }
    }
    FreePages(freed.start);
}

CachedBlock AllocateBig(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - kHeaderBytes - kPageBytes) {
        throw std::bad_alloc();
    }
    const std::size_t rounded = (bytes + kHeaderBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    CachedBlock block = TakeCached(rounded);
    if (block.start != nullptr) {
        return block;
    }
    block = {AllocatePages(rounded), rounded};
    if (block.start == nullptr) {
        throw std::bad_alloc();
    }
#ifdef __linux__
    // Small pages even where transparent huge pages are "always" (see blocks.h). Only advice:
    // where the kernel says no, the block works with whatever pages it gets.
    madvise(block.start, rounded, MADV_NOHUGEPAGE);
#endif
    return block;
}

} // namespace

void* AllocateBlock(std::size_t bytes)
{
    if (bytes < kBigBlockBytes) {
        return ::operator new(bytes);
    }
    const CachedBlock block = AllocateBig(bytes);
    auto* const start = static_cast<unsigned char*>(block.start);
    ::new (static_cast<void*>(start)) std::size_t(block.bytes);
    return start + kHeaderBytes;
}

void ReleaseBlock(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr) {
        return;
    }
    if (bytes < kBigBlockBytes) {
        ::operator delete(block);
        return;
    }
    auto* const start = static_cast<unsigned char*>(block) - kHeaderBytes;
    KeepOrFree({start, *std::launder(reinterpret_cast<std::size_t*>(start))});
}

void ReleaseCachedBlocks() noexcept
{
    BlockCache& cache = TheCache();
    std::array<CachedBlock, kCachedBlocks> taken;
    {
        const std::lock_guard guard(cache.lock);
        taken = std::exchange(cache.blocks, {});
        cache.bytes = 0;
    }
    for (const CachedBlock& block : taken) {
        FreePages(block.start);
    }
#ifdef __GLIBC__
    // The small blocks of a request, and what Qt frees around it, stay with glibc's heap
    // otherwise: free() gives back only what lies at the top of the heap, and only beyond
    // its trim threshold.
    malloc_trim(0);
#endif
}

std::size_t CachedBlockBytes() noexcept
{
    BlockCache& cache = TheCache();
    const std::lock_guard guard(cache.lock);
    return cache.bytes;
}
