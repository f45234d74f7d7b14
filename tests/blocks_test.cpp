#include "tree/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LiveBlock {
    unsigned char* start;
    std::size_t bytes;
    unsigned char fill;
};

// Fills every byte of each block with its own mark, then checks that no block overwrote another.
void ExpectDisjointAndWhole(const std::vector<LiveBlock>& blocks)
{
    for (const LiveBlock& block : blocks) {
        std::memset(block.start, block.fill, block.bytes);
    }
    for (const LiveBlock& block : blocks) {
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < block.bytes; ++k) {
            wrong += block.start[k] != block.fill ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << "block of " << block.bytes << " bytes";
    }
}

struct ReuseRow {
    const char* name;
    std::vector<std::size_t> first;  // blocks made and freed
    std::vector<std::size_t> second; // blocks made afterwards, all live at once
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

const ReuseRow kReuseRows[] = {
    {"small blocks", {100, 5000}, {100, 5000, 64}},
    {"a freed block serves a smaller request", {9 * kMiB}, {3 * kMiB}},
    {"a larger request than any freed block", {3 * kMiB}, {9 * kMiB, 3 * kMiB}},
    {"more requests than freed blocks", {4 * kMiB, 4 * kMiB}, {4 * kMiB, 4 * kMiB, 4 * kMiB}},
    {"a reused block freed again under a smaller size",
     {16 * kMiB},
     {2 * kMiB, 16 * kMiB, kBigBlockBytes, kBigBlockBytes - 1}},
    {"more freed blocks than the cache holds",
     {kMiB, 2 * kMiB, 3 * kMiB, 4 * kMiB, 5 * kMiB, 6 * kMiB, 7 * kMiB, 8 * kMiB},
     {8 * kMiB, 7 * kMiB, 6 * kMiB, 5 * kMiB, 4 * kMiB, 3 * kMiB, 2 * kMiB, kMiB}},
};

TEST(Blocks, ReusedBlocksAreWholeAndDisjoint)
{
    for (int round = 0; round < 2; ++round) {
        for (const ReuseRow& row : kReuseRows) {
            SCOPED_TRACE(row.name);
            std::vector<LiveBlock> blocks;
            unsigned char fill = 1;
            for (const std::size_t bytes : row.first) {
                blocks.push_back(
                    {static_cast<unsigned char*>(AllocateBlock(bytes)), bytes, fill++});
            }
            ExpectDisjointAndWhole(blocks);
            for (const LiveBlock& block : blocks) {
                ReleaseBlock(block.start, block.bytes);
            }
            blocks.clear();
            for (const std::size_t bytes : row.second) {
                blocks.push_back(
                    {static_cast<unsigned char*>(AllocateBlock(bytes)), bytes, fill++});
            }
            ExpectDisjointAndWhole(blocks);
            for (const LiveBlock& block : blocks) {
                ReleaseBlock(block.start, block.bytes);
            }
        }
    }
}

TEST(Blocks, ReleaseGivesBackEveryKeptBlock)
{
    for (const ReuseRow& row : kReuseRows) {
        SCOPED_TRACE(row.name);
        ReleaseCachedBlocks();
        std::vector<void*> blocks;
        for (const std::size_t bytes : row.first) {
            blocks.push_back(AllocateBlock(bytes));
        }
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            ReleaseBlock(blocks[k], row.first[k]);
        }
        const bool anyBig = std::any_of(row.first.begin(), row.first.end(),
                                        [](std::size_t bytes) { return bytes >= kBigBlockBytes; });
        EXPECT_EQ(CachedBlockBytes() > 0, anyBig);
        ReleaseCachedBlocks();
        EXPECT_EQ(CachedBlockBytes(), 0u);
        // The cache works on afterwards.
        std::vector<LiveBlock> live;
        unsigned char fill = 1;
        for (const std::size_t bytes : row.second) {
            live.push_back({static_cast<unsigned char*>(AllocateBlock(bytes)), bytes, fill++});
        }
        ExpectDisjointAndWhole(live);
        for (const LiveBlock& block : live) {
            ReleaseBlock(block.start, block.bytes);
        }
        ReleaseCachedBlocks();
        EXPECT_EQ(CachedBlockBytes(), 0u);
    }
}

struct TooSmallRow {
    const char* name;
    std::size_t bytes; // a multiple of 2 MiB, asked for after a block a little smaller was freed
    std::size_t under; // how much smaller the freed block was asked for
};

const TooSmallRow kTooSmallRows[] = {
    {"2 MiB after 2 MiB less 64 bytes", 2 * kMiB, 64},
    {"4 MiB after 4 MiB less 64 bytes", 4 * kMiB, 64},
    {"10 MiB after 10 MiB less 100 bytes", 10 * kMiB, 100},
    {"6 MiB after 6 MiB less a page", 6 * kMiB, 4096},
};

// The cache hands a kept block out again only for a request it can hold whole: a block freed
// a few bytes under a multiple of 2 MiB fills that multiple, header and all, so a request for
// the multiple itself gets another block, and the kept one still serves its own size.
TEST(Blocks, KeptBlockTooSmallIsNotHandedOut)
{
    for (const TooSmallRow& row : kTooSmallRows) {
        SCOPED_TRACE(row.name);
        ReleaseCachedBlocks();
        const std::size_t smaller = row.bytes - row.under;
        auto* const kept = static_cast<unsigned char*>(AllocateBlock(smaller));
        std::memset(kept, 1, smaller);
        ReleaseBlock(kept, smaller);
        const std::size_t keptBytes = CachedBlockBytes();
        ASSERT_GT(keptBytes, 0u);
        auto* const asked = static_cast<unsigned char*>(AllocateBlock(row.bytes));
        EXPECT_NE(asked, kept);
        EXPECT_EQ(CachedBlockBytes(), keptBytes);
        std::memset(asked, 2, row.bytes);
        ReleaseBlock(asked, row.bytes);
        // The kept block serves its own size again.
        auto* const again = static_cast<unsigned char*>(AllocateBlock(smaller));
        EXPECT_EQ(again, kept);
        ReleaseBlock(again, smaller);
    }
    ReleaseCachedBlocks();
}

#ifdef __linux__
// The AnonHugePages of the mapping in /proc/self/smaps that holds `address`, in kB; -1 when no
// mapping holds it.
long HugeKilobytesAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.starts_with("AnonHugePages:")) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

// A first touch of a huge page can wait for a hypervisor to fault in 512 small ones, so big
// blocks keep to small pages, even where the kernel would otherwise hand out huge ones.
TEST(Blocks, BigBlockWrittenWholeLiesOnSmallPages)
{
    ReleaseCachedBlocks();
    constexpr std::size_t kBytes = 8 * kMiB;
    auto* const block = static_cast<unsigned char*>(AllocateBlock(kBytes));
    std::memset(block, 1, kBytes);
    EXPECT_EQ(HugeKilobytesAt(block + kBytes / 2), 0);
    ReleaseBlock(block, kBytes);
    ReleaseCachedBlocks();
}
#endif

TEST(BlockAllocator, RefusesACountWhoseSizeOverflows)
{
    BlockAllocator<std::int64_t> allocator;
    EXPECT_THROW(allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
}

} // namespace
