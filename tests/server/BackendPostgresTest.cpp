// Several backend instances on one PostgreSQL database: any of them answers any request, and a database
// that goes away and comes back costs 503s while it is gone, never a restart.

#include "tests/server/BackendTestServer.h"
#include "tests/server/PostgresServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;

// Every test has its own PostgreSQL server and database. The instances are locals of the test
// bodies, so they are gone before the database server is destroyed with the fixture.
class BackendPostgres : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing uses
        // postgres_ while it is still null.
        if (const std::string missing = PostgresServer::missingReason(); !missing.empty())
            GTEST_SKIP() << "PostgreSQL tests skipped: " << missing;
        postgres_ = std::make_unique<PostgresServer>();
        url_ = postgres_->createDatabase();
    }

    // Each call starts a separate backend; two of them share only the database behind url_.
    std::unique_ptr<TestBackend> instance() {
        return std::make_unique<TestBackend>([&](Config& config) { config.databaseUrl = url_; });
    }

    std::unique_ptr<PostgresServer> postgres_;
    std::string url_;
};

TEST_F(BackendPostgres, AnyInstanceAnswersAnyRequest) {
    auto first = instance();
    auto second = instance();
    const TestClient a = first->client();
    const TestClient b = second->client();
    constexpr const char* kBoard = "/api/get_highest_score_users/10";
    ASSERT_EQ(a.get(kBoard).json, json::array()) << "read once, so the first instance holds a reply";

    const std::string token = a.signUp("ann@example.com", "ann");
    EXPECT_EQ(b.get("/api/game/auth", token).status, 200) << "a session made at one instance holds at the other";
    ASSERT_EQ(b.post("/api/update_highest_score", json{{"highest_score", 70}}, token).status, 200);
    // Each instance has its own clock, so both are moved on to keep them in step. After 1000 ms
    // the empty board held by the first is too old to be served.
    first->advanceClock(1000);
    second->advanceClock(1000);
    EXPECT_EQ(a.get(kBoard).json, (json::array({{{"name", "ann"}, {"highest_score", 70}}})))
        << "a score saved at one instance shows at the other within a second";

    EXPECT_EQ(b.login("ann@example.com").json["data"]["alreadyHaveSession"], true);
    // The even turns go to `b` and the odd ones to `a`, three failures each. The seventh attempt
    // gets 429 only if both counts are added up; on its own count `a` would be at its fourth.
    for (int i = 0; i < 6; ++i) ASSERT_EQ((i % 2 ? a : b).login("ann@example.com", "wrong").status, 401);
    EXPECT_EQ(a.login("ann@example.com", "wrong").status, 429) << "failed logins count across instances";
}

TEST_F(BackendPostgres, DatabaseGoneGives503AndTheInstanceRecoversByItself) {
    auto backend = instance();
    const TestClient client = backend->client();
    const std::string token = client.signUp("ann@example.com", "ann");

    postgres_->stop();
    const HttpResult health = client.get("/health");
    EXPECT_EQ(health.status, 503);
    // The token is valid but cannot be checked now. The answer must not be a 401, which would tell
    // the player that the session is over; a refusal also has an object with `msg`, where this
    // reply is a bare string.
    const HttpResult update = client.post("/api/update_highest_score", json{{"highest_score", 5}}, token);
    EXPECT_EQ(update.status, 503) << update.body;
    EXPECT_TRUE(update.json.is_string()) << "a fault of the server, not a refused session: " << update.body;
    EXPECT_TRUE(update.headers.count("Retry-After"));
    EXPECT_EQ(client.login("ann@example.com").status, 503);

    postgres_->start();
    // No pause or retry: the first request after the database is back has to succeed.
    EXPECT_EQ(client.get("/health").status, 200);
    EXPECT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 5}}, token).status, 200)
        << "the session survived and the instance reconnected";

    // No request falls between stop and start, so the instance has had no failed request to learn
    // from, and its old connection is dead when the next update comes.
    postgres_->stop();
    postgres_->start();
    EXPECT_EQ(client.post("/api/update_highest_score", json{{"highest_score", 6}}, token).status, 200)
        << "a connection that went stale during a restart is replaced at once";
}

} // namespace
} // namespace quorzy::backend::test
