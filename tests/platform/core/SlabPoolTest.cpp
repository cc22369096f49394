/*
 * Checks how SlabPool places blocks and reuses their memory. While an Arena object is in scope,
 * allocateInArena lays blocks one after another in slabs; with none in scope it serves from the
 * size classes that allocate uses. Blocks outlive the Arena's scope and are released one by one
 * with the size and alignment they were asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/SlabPool.h"

namespace {

using host::SlabPool;

// Keeps the size and alignment beside the address because release needs all three.
struct Block {
    void* at;
    std::size_t bytes;
    std::size_t align;
};

// Sizes and alignments as objects, components and their lists ask for them.
const std::vector<std::pair<std::size_t, std::size_t>> kAsks = {{256, 16}, {96, 16}, {8, 8},
                                                                {200, 64}, {24, 8},  {1, 1}};

// Goes through the whole list of asks once per round, so blocks of different sizes and alignments
// lie mixed.
std::vector<Block> take(int rounds) {
    std::vector<Block> out;
    for (int r = 0; r < rounds; ++r) {
        for (const auto& [bytes, align] : kAsks) out.push_back({SlabPool::allocateInArena(bytes, align), bytes, align});
    }
    return out;
}

void giveBack(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) SlabPool::release(b.at, b.bytes, b.align);
}

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

class SlabArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // A skip in SetUp keeps the test body from running, since its address checks would not
        // hold for heap blocks.
        GTEST_SKIP() << "every block comes from the general heap under AddressSanitizer";
#endif
    }
};

TEST_F(SlabArenaTest, BlocksLieInTheOrderAskedAlignedAndApart) {
    std::vector<Block> blocks;
    {
        const SlabPool::Arena arena;
        // 400 rounds of six asks make 2,400 blocks and 234,000 bytes before padding.
        blocks = take(400);  // well past one slab
    }
    std::size_t forward = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(address(blocks[i].at) % blocks[i].align, 0u) << i;
        if (i == 0) continue;
        const Block& before = blocks[i - 1];
        // Never overlapping the block before; almost always right after it.
        const bool after = address(blocks[i].at) >= address(before.at) + before.bytes;
        EXPECT_TRUE(after || address(blocks[i].at) + blocks[i].bytes <= address(before.at)) << i;
        // A gap of up to 64 bytes is allowed because the strictest alignment asked for is 64. Of
        // 2,399 neighbouring pairs more than 2,376 must pass, which leaves room for the jumps
        // between slabs.
        if (after && address(blocks[i].at) - address(before.at) <= before.bytes + 64) ++forward;
    }
    EXPECT_GT(forward, blocks.size() * 99 / 100);
    giveBack(blocks);
}

TEST_F(SlabArenaTest, SlabsServeAgainOnlyOnceEveryBlockInThemIsReleased) {
    std::vector<Block> first;
    {
        const SlabPool::Arena arena;
        first = take(3);
    }
    // One block still held keeps its slab from serving again.
    const Block held = first.back();
    // The held block leaves the list first, or it would be released here and again below.
    first.pop_back();
    giveBack(first);
    std::vector<Block> second;
    {
        const SlabPool::Arena arena;
        second = take(3);
    }
    for (const Block& b : second) {
        // Two ranges overlap exactly when each starts before the other ends.
        EXPECT_FALSE(address(b.at) < address(held.at) + held.bytes && address(held.at) < address(b.at) + b.bytes);
    }
    SlabPool::release(held.at, held.bytes, held.align);
    giveBack(second);
    // Now whole again: the next arena starts where the last one did.
    std::vector<Block> third;
    {
        const SlabPool::Arena arena;
        third = take(1);
    }
    // Both arenas begin with the same ask, 256 bytes aligned to 16, so their first addresses can
    // be compared.
    EXPECT_EQ(third.front().at, second.front().at);
    giveBack(third);
}

TEST_F(SlabArenaTest, OutsideAnArenaBlocksComeFromTheSizeClasses) {
    void* a = SlabPool::allocateInArena(96);
    SlabPool::release(a, 96);
    // Getting the block just released shows that both calls draw on the same free blocks.
    void* b = SlabPool::allocate(96);
    EXPECT_EQ(a, b);
    SlabPool::release(b, 96);
}

}  // namespace
