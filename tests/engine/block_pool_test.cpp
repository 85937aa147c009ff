// The block pool hands out aligned blocks that hold what they were asked for without overlapping, also
// when given-back blocks are handed out again.
#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(BlockPool, BlocksHoldTheirBytesApartAndAreTakenAgainAfterTheyComeBack) {
    for (int round = 0; round < 2; ++round)
        for (std::size_t bytes : {1u, 15u, 16u, 17u, 100u, 512u, 513u, 4000u}) {
            SCOPED_TRACE(bytes);
            std::vector<unsigned char*> taken;
            for (int i = 0; i < 200; ++i) {
                auto* block = static_cast<unsigned char*>(engine::blocks::take(bytes));
                EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t));
                std::memset(block, i & 0xff, bytes);
                taken.push_back(block);
            }
            for (int i = 0; i < 200; ++i)
                for (std::size_t k = 0; k < bytes; ++k)
                    ASSERT_EQ(i & 0xff, taken[static_cast<std::size_t>(i)][k]) << "block " << i << " was overwritten";
            for (unsigned char* block : taken) engine::blocks::give(block, bytes);
        }
}

} // namespace
