// The flat table behind the held acknowledgements: after any mix of inserts and erases, every key left is
// found with its value and no erased key is, including keys whose slots collide and runs that wrap around.
#include "engine/backend/enet/OpenTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using net::datagrams::OpenTable;

TEST(OpenTable, FindsWhatIsLeftAfterInsertsAndErasesInAnyOrder) {
    std::mt19937_64 draw(7);
    OpenTable<std::uint64_t> table;
    std::map<std::uint64_t, std::uint64_t> expected;
    // Few distinct keys, many rounds: long runs of collisions form, shrink and wrap the table's end.
    for (int round = 0; round < 20000; ++round) {
        const std::uint64_t key = draw() % 300;
        if (expected.contains(key)) {
            table.erase(key);
            expected.erase(key);
        } else {
            table.insert(key, key * 3 + 1);
            expected[key] = key * 3 + 1;
        }
        if (round % 97 != 0) continue;
        for (std::uint64_t k = 0; k < 300; ++k) {
            const std::uint64_t* found = table.find(k);
            const auto it = expected.find(k);
            ASSERT_EQ(found != nullptr, it != expected.end()) << "key " << k << " round " << round;
            if (found) {
                EXPECT_EQ(*found, it->second);
            }
        }
    }
    EXPECT_EQ(table.empty(), expected.empty());
}

} // namespace
