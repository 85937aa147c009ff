// Both boards in Redis beside PostgreSQL: reads come from Redis, every raised score is written through, and
// a Redis that loses its data is rebuilt from the database, which stays the truth (and answers the boards'
// verified reads).

#include "server/backend/PgStorage.h"
#include "tests/server/BackendTestServer.h"
#include "tests/server/PostgresServer.h"
#include "tests/server/RedisServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;

constexpr const char* kQuorzyBoard = "/api/get_highest_score_quorzy_users/100";

// The databases are new for every test, while a test may start several backends on them to compare
// what each one sees.
class BackendRedis : public testing::Test {
protected:
    void SetUp() override {
        // The first missing server ends SetUp and skips the test, before either server is started.
        for (const std::string& missing : {PostgresServer::missingReason(), RedisServer::missingReason()})
            if (!missing.empty()) GTEST_SKIP() << "Redis tests skipped: " << missing;
        postgres_ = std::make_unique<PostgresServer>();
        redis_ = std::make_unique<RedisServer>();
        url_ = postgres_->createDatabase();
    }

    // Each backend gets both stores, with Redis on the port its test server reports.
    std::unique_ptr<TestBackend> instance() {
        return std::make_unique<TestBackend>([&](Config& config) {
            config.databaseUrl = url_;
            config.redisHost = "127.0.0.1";
            config.redisPort = redis_->port();
        });
    }

    // The expected board entry for a player whose `name` and `username` are the same, as they are
    // for the accounts signed up here.
    static json row(const std::string& name, int score) {
        return {{"name", name}, {"highest_score_quorzy", score}, {"username", name}};
    }

    std::unique_ptr<PostgresServer> postgres_;
    std::unique_ptr<RedisServer> redis_;
    std::string url_;
};

TEST_F(BackendRedis, BoardReadsComeFromRedisWithoutTheDatabase) {
    auto writer = instance();
    const TestClient client = writer->client();
    const std::string ann = client.signUp("ann@example.com", "ann");
    const std::string bob = client.signUp("bob@example.com", "bob");
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 40}}, bob).status, 200);
    // Gives Ann's 40 a later time than Bob's. Ann signed up first and also comes first by name, so
    // Bob can lead the board only through the time at which the score was reached.
    writer->advanceClock(10);
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 40}}, ann).status, 200);
    // A lower score must leave the 40 in Redis as it is, along with Ann's place behind Bob.
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 10}}, ann).status, 200);

    // The new instance has served no board yet, so it has no earlier reply to fall back on. With
    // the database stopped, its first read can be answered only from Redis.
    auto reader = instance();
    postgres_->stop();
    EXPECT_EQ(reader->client().get(kQuorzyBoard).json, (json::array({row("bob", 40), row("ann", 40)})))
        << "equal scores in the order they were reached, read with the database gone";
    postgres_->start();

    ASSERT_EQ(client.get("/api/game/delete-acc", bob).status, 200);
    // Moves the reader past the reply it kept from the read above, which still lists Bob. The
    // deletion went through the other instance.
    reader->advanceClock(1000);
    EXPECT_EQ(reader->client().get(kQuorzyBoard).json, json::array({row("ann", 40)}));
}

TEST_F(BackendRedis, ARedisThatLostItsDataIsRebuiltFromTheDatabase) {
    auto backend = instance();
    const TestClient client = backend->client();
    const std::string ann = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 30}}, ann).status, 200);

    redis_->stop();
    // The 503 does not mean that nothing was saved: the database takes the 50 before the write to
    // Redis fails, as the board shows once Redis is back.
    const HttpResult update = client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 50}}, ann);
    EXPECT_EQ(update.status, 503) << update.body;
    EXPECT_TRUE(update.headers.count("Retry-After"));
    // Makes the instance's held reply too old, so that the next read needs Redis and shows that it
    // is gone.
    backend->advanceClock(1000);
    EXPECT_EQ(client.get(kQuorzyBoard).status, 503);

    redis_->start();
    EXPECT_EQ(client.get(kQuorzyBoard).json, json::array({row("ann", 50)}))
        << "the score the database took while Redis was gone";
    ASSERT_EQ(redis_->command("FLUSHALL"), "OK");
    {
        // A verified run of the score, as a verifier keeps it; the verified read comes from the database.
        auto storage = PgStorage::open(url_, 1);
        ASSERT_TRUE(storage);
        const auto account = (*storage)->accountByEmail("ann@example.com");
        // Two checks in one: the lookup itself worked, and it found an account.
        ASSERT_TRUE(account && *account);
        ASSERT_TRUE(*(*storage)->storeVerifiedRun((**account).id, Board::Quorzy, 50, "record"));
    }
    EXPECT_EQ(client.get(std::string(kQuorzyBoard) + "?verified=1").json, json::array({row("ann", 50)}))
        << "verified entries read while Redis is empty";
    // The clock has to move on, or the reply held from before the flush could answer and the
    // rebuild would not be tested.
    backend->advanceClock(1000);
    EXPECT_EQ(client.get(kQuorzyBoard).json, json::array({row("ann", 50)})) << "rebuilt when the board is missing";
    auto fresh = instance();
    EXPECT_EQ(fresh->client().get(kQuorzyBoard).json, json::array({row("ann", 50)}));
    // Bob's 60 goes to the top in the next read, although the clock has not moved: an instance
    // shows a score it has just taken without waiting for its held reply to age.
    const std::string bob = client.signUp("bob@example.com", "bob");
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 60}}, bob).status, 200);
    EXPECT_EQ(client.get(kQuorzyBoard).json, json::array({row("bob", 60), row("ann", 50)}));
    EXPECT_EQ(client.get(std::string(kQuorzyBoard) + "?verified=1").json, json::array({row("ann", 50)}))
        << "bob's run is not verified";
}

TEST_F(BackendRedis, AScoreThatNeverReachedRedisIsMendedWithinAMinute) {
    auto backend = instance();
    const TestClient client = backend->client();
    const std::string ann = client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 30}}, ann).status, 200);
    // As if an instance died after the database took the score and before it told Redis.
    redis_->command("DEL quorzy:board:quorzy quorzy:board:quorzy:members");
    backend->advanceClock(1000);
    // The empty board is served as it stands. Only the board's own two keys were deleted, which
    // the instance does not take for lost data as it does after the FLUSHALL above.
    EXPECT_EQ(client.get(kQuorzyBoard).json, json::array());
    // No new score is posted in between, so Ann's 30 can only have come back from the database.
    backend->advanceClock(60'000);
    EXPECT_EQ(client.get(kQuorzyBoard).json, json::array({row("ann", 30)}));
}

} // namespace
} // namespace quorzy::backend::test
