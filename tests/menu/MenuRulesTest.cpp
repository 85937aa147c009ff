// The menu's pure rules: version order, the e-mail shape and the row limit of a board reply.
#include "menu/BoardEntries.h"
#include "menu/EmailCheck.h"
#include "menu/VersionCompare.h"

#include <gtest/gtest.h>

namespace {

using quorzy::CompareVersions;

TEST(CompareVersions, ComparesTheSharedPartsAsNumbers) {
    const struct {
        const char *a, *b;
        std::optional<int> order;
    } cases[] = {
        {"1.8.4", "1.8.5", -1},
        {"1.8.5", "1.8.5", 0},
        {"1.9", "1.8.5", 1},
        {"1.8", "1.8.5", 0},
        {"1.8.5.7", "1.8.5", 0},
        {"1.10", "1.9", 1},
        {"1.10.0", "1.9.9", 1},
        {" 2 . 0", "1.9", 1},
        {"+1.-2", "1.0", -1},
        {"0.1.0", "1.8.5", -1},
        {"1..2", "1.0.2", std::nullopt},
        {"1.5b", "1.5", std::nullopt},
        {"", "1.8.5", std::nullopt},
        {"1.8.5", "", std::nullopt},
        {"2147483648", "1", std::nullopt},
        {"2147483647", "1", 1},
        {"2.x", "1.y", 1}, // decided at the first part, the rest is never read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.order, CompareVersions(c.a, c.b));
    }
}

// The whole string must fit, so a trailing space or newline is refused. An underscore is allowed
// before the @ but not after it, and the last label needs more than one letter.
TEST(IsEmailValid, AcceptsExactlyTheAccountFormsShape) {
    const struct {
        const char* email;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"a.b+tag@mail.example.org", true},
        {"x%y@host-name.io", true},
        {"A_B@EXAMPLE.COM", true},
        {"ann@exa_mple.com", false},
        {"ann@example.c", false},
        {"ann @example.com", false},
        {"ann@example.com ", false},
        {"annexample.com", false},
        {"ann@@example.com", false},
        {"@example.com", false},
        {"ann@.com", false},
        {"ann@example.com\n", false},
        {"\u00e4nn@example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(c.valid, quorzy::IsEmailValid(c.email));
    }
    // The shape is fine here; the length alone must get it refused.
    EXPECT_FALSE(quorzy::IsEmailValid(std::string(10'000, 'a') + "@example.com"));
}

// The reply has three rows, the blank one included, so limit 2 gives 2 and limit 5 gives 3.
TEST(ReadBoard, NeverReadsPastTheRowLimit) {
    for (const std::size_t limit : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(limit);
        // Found by the board_entries fuzz target: with no rows allowed, the reply was read whole.
        EXPECT_EQ(std::min<std::size_t>(limit, 3),
                  quorzy::readBoard(R"([1111,1110,""])", quorzy::BoardKind::Mega, limit).size());
    }
}

} // namespace
