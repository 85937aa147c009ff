// The free lists under quorzy-sessiond's ENet: every block keeps its contents and the alignment malloc
// gives, and a freed small block is what the next request of its size gets.
#include "server/sessiond/EnetMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using quorzy::sessiond::enetAllocate;
using quorzy::sessiond::enetFree;

// Remembers the byte written through each allocation, so the final pass can tell whether any other
// block wrote over it.
struct Block {
    std::size_t size;
    std::uint8_t* data;
    std::uint8_t fill;
};

TEST(EnetMemory, BlocksOfEverySizeKeepTheirContentsThroughFreeingAndReuse) {
    // The sizes sit on and on either side of 32 and 1024, with zero and a large one at the ends.
    const std::vector<std::size_t> sizes{0, 1, 31, 32, 33, 100, 1023, 1024, 1025, 5000};
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes) {
            auto* data = static_cast<std::uint8_t*>(enetAllocate(size));
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignof(std::max_align_t), 0u) << size;
            // Thirty blocks live at once get the fills 1 to 30, so two that overlap cannot both
            // pass the check at the end.
            const auto fill = static_cast<std::uint8_t>(blocks.size() + 1);
            std::memset(data, fill, size);
            blocks.push_back({size, data, fill});
        }
    // Even positions hold the sizes 0, 31, 33, 1023 and 1025 in each round. Their odd neighbours
    // stay allocated meanwhile, which shows that reuse leaves live blocks alone.
    for (std::size_t i = 0; i < blocks.size(); i += 2) enetFree(blocks[i].data);
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i].data = static_cast<std::uint8_t*>(enetAllocate(blocks[i].size));
        std::memset(blocks[i].data, blocks[i].fill, blocks[i].size);
    }
    for (const Block& block : blocks)
        for (std::size_t at = 0; at < block.size; ++at) ASSERT_EQ(block.data[at], block.fill) << block.size;
    for (const Block& block : blocks) enetFree(block.data);
    // Freeing null has to be accepted, as with free.
    enetFree(nullptr);
}

TEST(EnetMemory, AFreedSmallBlockIsTheNextOneOfItsSize) {
    for (std::size_t size : {1, 32, 33, 500, 1024}) {
        SCOPED_TRACE(size);
        void* first = enetAllocate(size);
        enetFree(first);
        void* again = enetAllocate(size);
        // This holds because nothing else is allocated between the free and the second request.
        EXPECT_EQ(again, first);
        enetFree(again);
    }
}

} // namespace
