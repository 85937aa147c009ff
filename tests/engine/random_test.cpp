/*
 * Checks that equal seeds repeat one sequence, that integer ranges leave out their upper end, and
 * that float ranges stay within both ends.
 */
#include "engine/random/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, SameSeedSameSequenceAndRangesKeepTheirEnds) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);

    engine::Random r(7);
    bool sawLow = false, sawHigh = false;
    // The range 0 to 3 can give 0, 1 or 2, so 20,000 draws should meet both ends.
    for (int i = 0; i < 20000; ++i) {
        const int n = r.range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "the upper end of an integer range is excluded";
        sawLow = sawLow || n == 0;
        sawHigh = sawHigh || n == 2;
        const float f = r.range(-1.0f, 1.5f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.5f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower end.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

} // namespace
