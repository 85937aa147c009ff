// The storage rules, one table of tests run against both stores: the SQLite file and a private PostgreSQL
// server. A second store opened on the same data stands for a second instance of the server.

#include "server/backend/BackendServer.h"
#include "tests/server/BackendTestServer.h"
#include "tests/server/PostgresServer.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quorzy::backend::test {
namespace {

enum class Store { Sqlite, Postgres };

std::string storeName(Store store) { return store == Store::Sqlite ? "Sqlite" : "Postgres"; }
std::string testName(const testing::TestParamInfo<Store>& info) { return storeName(info.param); }
// GoogleTest finds this overload by the argument's namespace and prints the store's name in place
// of a bare value.
void PrintTo(Store store, std::ostream* out) { *out << storeName(store); }

// Each test runs once per Store value on fresh data. SetUp prepares the configuration and opens
// store_; tests call open() when they need a second view of the same data.
class StorageTest : public testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        config_ = testConfig(dir_.path() / "data");
        if (GetParam() == Store::Postgres) {
            // Skipping in SetUp also keeps the test body from running, so no test sees a null
            // store_.
            if (const std::string missing = PostgresServer::missingReason(); !missing.empty())
                GTEST_SKIP() << "PostgreSQL tests skipped: " << missing;
            postgres_ = std::make_unique<PostgresServer>();
            config_.databaseUrl = postgres_->createDatabase();
        }
        store_ = open();
        ASSERT_NE(store_, nullptr);
    }

    // Another store on the same data, as another instance would open it.
    std::unique_ptr<Storage> open() {
        auto opened = openStorage(config_, 4);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        // A failed open is recorded above and gives null, so callers that go on to use the store
        // must check for it.
        return opened ? std::move(*opened) : nullptr;
    }

    // Sets the stored schema version past this server's, as a newer server would leave it.
    void writeNewerSchemaVersion() {
        if (GetParam() == Store::Postgres) {
            pqxx::connection connection(config_.databaseUrl);
            // A nontransaction has no commit step: the update takes effect at once.
            pqxx::nontransaction(connection).exec0("UPDATE schema_version SET version = 999");
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((config_.dataDir / "backend.sqlite3").c_str(), &db), SQLITE_OK);
        // SQLite keeps user_version in the database file itself, so the value outlasts this
        // connection.
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 999", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    std::int64_t addAccount(const std::string& email, const std::string& username) {
        // The outer result tells whether the store could do the work, the value inside it what
        // came of it. Reading the account back is how the id is found, since createAccount reports
        // only an outcome.
        EXPECT_EQ(*store_->createAccount({email, username, "hash", 1}), CreateAccountOutcome::Created);
        return (*store_->accountByEmail(email))->id;
    }

    std::vector<std::string> names(Board board, int limit) {
        std::vector<std::string> out;
        const auto entries = store_->topScores(board, limit);
        EXPECT_TRUE(entries);
        if (entries)
            for (const BoardEntry& entry : *entries) out.push_back(entry.username);
        return out;
    }

    // Members are destroyed in reverse order: the store closes first, then the PostgreSQL server
    // stops, and the folder with the data goes last.
    TempDir dir_;
    Config config_;
    std::unique_ptr<PostgresServer> postgres_;
    std::unique_ptr<Storage> store_;
};

TEST_P(StorageTest, EmailAndNameAreTakenOnceNamesIgnoringCase) {
    const std::int64_t ann = addAccount("ann@example.com", "Ann");
    EXPECT_EQ(*store_->createAccount({"ann@example.com", "other", "h", 2}), CreateAccountOutcome::EmailTaken);
    EXPECT_EQ(*store_->createAccount({"bob@example.com", "ANN", "h", 2}), CreateAccountOutcome::UsernameTaken);
    // The refused attempt above must not have claimed bob's address: here only the name stands in
    // the way, and with a free name the next check passes.
    EXPECT_EQ(*store_->checkNewAccount("bob@example.com", "aNn"), CreateAccountOutcome::UsernameTaken);
    EXPECT_EQ(*store_->checkNewAccount("bob@example.com", "bob"), CreateAccountOutcome::Created);

    ASSERT_TRUE(store_->setTotalPeanuts(ann, 42));
    ASSERT_TRUE(*store_->grantNft("ann@example.com"));
    EXPECT_FALSE(*store_->grantNft("nobody@example.com"));
    // Reading through a newly opened store shows that the changes reached the shared data and not
    // just store_'s memory. The two stars unwrap the result and then the optional account.
    const Account read = **open()->accountByEmail("ann@example.com");
    EXPECT_EQ(read.username, "Ann");
    EXPECT_EQ(read.totalPeanuts, 42);
    EXPECT_TRUE(read.hasNft);
    // The address has 15 characters; with the NUL and the "x" it makes 17. The explicit length
    // keeps them all, so a store that cut text at the NUL would wrongly find Ann.
    EXPECT_FALSE(*store_->accountByEmail(std::string("ann@example.com\0x", 17)));
}

// Eight threads log in to one account, four through each of two stores, so the rule has to hold in
// the shared data and not merely inside one Storage object.
TEST_P(StorageTest, OneSessionPerAccountAlsoWhenInstancesRaceForIt) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    std::vector<std::unique_ptr<Storage>> instances;
    instances.push_back(open());
    instances.push_back(open());
    std::atomic<int> started = 0;
    std::atomic<int> first = 0;
    std::vector<std::thread> logins;
    for (int i = 0; i < 8; ++i)
        logins.emplace_back([&, i] {
            // i is captured by value because the loop goes on changing its own while the threads
            // run.
            auto start = instances[i % 2]->startSession(ann, "token" + std::to_string(i), 10, 1000);
            ASSERT_TRUE(start) << start.error().message;
            // Adds 1 for a login that got the session and 0 for a refused one, so the totals below
            // count the winners.
            started += start->started;
            first += start->firstLogin;
        });
    for (std::thread& login : logins) login.join();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(first, 1);
}

TEST_P(StorageTest, SessionsEndAndExpire) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    // Starts at 10 and ends at 100. The end is exclusive: the session is found at 99 and gone at
    // 100.
    ASSERT_TRUE(store_->startSession(ann, "a", 10, 100)->started);
    EXPECT_EQ((*store_->accountBySession("a", 99))->id, ann);
    EXPECT_FALSE(*store_->accountBySession("a", 100)) << "expired";
    // Starts at 100, the very moment "a" ends. The login at 10 still counts as the account's
    // first.
    const SessionStart again = *store_->startSession(ann, "b", 100, 200);
    EXPECT_TRUE(again.started) << "an expired session does not block a new one";
    EXPECT_FALSE(again.firstLogin);
    EXPECT_FALSE(*store_->endSession("a"));
    EXPECT_TRUE(*store_->endSession("b"));
    // "b" would have run until 200, so a start at 110 succeeds only because endSession removed it.
    ASSERT_TRUE(store_->startSession(ann, "c", 110, 200)->started);
    ASSERT_TRUE(store_->endAllSessions(ann));
    EXPECT_FALSE(*store_->accountBySession("c", 120));
}

TEST_P(StorageTest, ScoresOnlyRiseAndRankByScoreThenWhoReachedItFirst) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    const std::int64_t bob = addAccount("bob@example.com", "bob");
    const std::int64_t cy = addAccount("cy@example.com", "cy");
    // Bob reaches 50 at time 2 and ann at time 3, so bob ranks first although ann's account is
    // older.
    EXPECT_TRUE(*store_->raiseScore(bob, Board::Mega, 50, 2));
    EXPECT_TRUE(*store_->raiseScore(ann, Board::Mega, 50, 3));
    EXPECT_TRUE(*store_->raiseScore(cy, Board::Mega, 10, 1));
    EXPECT_FALSE(*store_->raiseScore(cy, Board::Mega, 10, 4)) << "an equal score is no raise";
    // A refused score must leave the time alone as well: if it moved bob's from 2 to 5, ann with
    // her 3 would pass him. The check of reachedAtMs at the end covers this too.
    EXPECT_FALSE(*store_->raiseScore(bob, Board::Mega, 20, 5));
    EXPECT_TRUE(*store_->raiseScore(cy, Board::Quorzy, 99, 6));

    EXPECT_EQ(names(Board::Mega, 10), (std::vector<std::string>{"bob", "ann", "cy"}));
    EXPECT_EQ(names(Board::Mega, 2), (std::vector<std::string>{"bob", "ann"}));
    EXPECT_EQ(names(Board::Mega, -1).size(), 3u) << "a negative limit reads the whole board";
    EXPECT_EQ(names(Board::Quorzy, 10), (std::vector<std::string>{"cy"}));
    const BoardEntry top = store_->topScores(Board::Mega, 1)->front();
    EXPECT_EQ(top.score, 50);
    EXPECT_EQ(top.reachedAtMs, 2);
}

TEST_P(StorageTest, AVerifiedRunCountsWhileItsScoreIsTheBestOneRecordPerAccountAndBoard) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    const std::int64_t bob = addAccount("bob@example.com", "bob");
    ASSERT_TRUE(*store_->raiseScore(ann, Board::Mega, 700, 1));
    ASSERT_TRUE(*store_->raiseScore(bob, Board::Mega, 900, 2));
    EXPECT_EQ(*store_->bestScore(ann, Board::Mega), 700);
    EXPECT_FALSE(*store_->bestScore(ann, Board::Quorzy)) << "no entry on that board";
    // Four letters, a NUL, two bytes and " rest" make 12. Without the length the string would end
    // after "QZRR".
    const std::string bytes("QZRR\0\x01\xff rest", 12); // records are bytes, NULs and all
    // Bob's best is 900, and a run is accepted only for exactly the best score on that board.
    EXPECT_FALSE(*store_->storeVerifiedRun(bob, Board::Mega, 800, bytes)) << "not bob's best score";
    EXPECT_FALSE(*store_->storeVerifiedRun(ann, Board::Quorzy, 700, bytes)) << "no entry on that board";
    EXPECT_TRUE(*store_->storeVerifiedRun(ann, Board::Mega, 700, "older"));
    // Same account, board and score as "older"; the reads below must return these bytes instead.
    EXPECT_TRUE(*store_->storeVerifiedRun(ann, Board::Mega, 700, bytes)) << "replaces the account's record";
    const auto verifiedNames = [&](Board board) {
        std::vector<std::string> out;
        const auto entries = store_->topVerifiedScores(board, 10);
        EXPECT_TRUE(entries);
        if (entries)
            for (const BoardEntry& entry : *entries) out.push_back(entry.username);
        return out;
    };
    EXPECT_EQ(verifiedNames(Board::Mega), (std::vector<std::string>{"ann"}));
    EXPECT_EQ(*store_->verifiedRun(Board::Mega, "ANN"), bytes) << "user names in any letter case";
    // Bob has the higher score but no stored run, so he is missing from the verified board as
    // well.
    EXPECT_FALSE(*store_->verifiedRun(Board::Mega, "bob"));
    EXPECT_FALSE(*store_->verifiedRun(Board::Quorzy, "ann"));
    EXPECT_EQ(*open()->verifiedRun(Board::Mega, "ann"), bytes) << "another instance sees it";

    // The stored run was for 700 and no longer matches the best score of 1000, so both the mark
    // and the record must go.
    ASSERT_TRUE(*store_->raiseScore(ann, Board::Mega, 1000, 3));
    EXPECT_TRUE(verifiedNames(Board::Mega).empty()) << "a higher post clears the mark until its record verifies";
    EXPECT_FALSE(*store_->verifiedRun(Board::Mega, "ann"));
    EXPECT_TRUE(*store_->storeVerifiedRun(ann, Board::Mega, 1000, bytes));
    EXPECT_EQ(verifiedNames(Board::Mega), (std::vector<std::string>{"ann"}));
    ASSERT_TRUE(store_->deleteAccount(ann));
    EXPECT_TRUE(verifiedNames(Board::Mega).empty());
}

TEST_P(StorageTest, DeletingAnAccountTakesItsSessionsScoresAndLinks) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    ASSERT_TRUE(store_->startSession(ann, "s", 1, 100)->started);
    ASSERT_TRUE(*store_->raiseScore(ann, Board::Quorzy, 7, 1));
    ASSERT_TRUE(*store_->storeResetLink(ann, "link", 1, 100, 60));
    ASSERT_TRUE(store_->deleteAccount(ann));
    // Time 2 is well before the end at 100, so only the deletion can explain the missing session.
    // The same holds for the link.
    EXPECT_FALSE(*store_->accountBySession("s", 2));
    EXPECT_TRUE(store_->topScores(Board::Quorzy, 10)->empty());
    EXPECT_FALSE(*store_->resetLinkValid("link", 2));
    // Both the address and the name are free again, so nothing of the old account still holds
    // them.
    EXPECT_EQ(*store_->createAccount({"ann@example.com", "ann", "h", 3}), CreateAccountOutcome::Created);
}

TEST_P(StorageTest, ResetLinksComeOncePerIntervalAndWorkOnce) {
    const std::int64_t ann = addAccount("ann@example.com", "ann");
    ASSERT_TRUE(store_->startSession(ann, "s", 0, 1'000'000)->started);
    ASSERT_TRUE(*store_->storeResetLink(ann, "old", 0, 100'000, 60'000));
    // 59,999 ms after the first link is still inside the 60,000 ms interval; 60,001 in the next
    // call is past it.
    EXPECT_FALSE(*store_->storeResetLink(ann, "soon", 59'999, 100'000, 60'000));
    ASSERT_TRUE(*store_->storeResetLink(ann, "new", 60'001, 200'000, 60'000));
    // "old" would have lasted until 100,000, so at 60,002 it can only have been replaced.
    EXPECT_FALSE(*store_->resetLinkValid("old", 60'002)) << "a new link replaces the old one";
    EXPECT_FALSE(*store_->resetLinkValid("new", 200'000)) << "expired";
    ASSERT_TRUE(*store_->resetLinkValid("new", 70'000));

    EXPECT_TRUE(*store_->useResetLink("new", 70'000, "fresh-hash"));
    EXPECT_FALSE(*store_->useResetLink("new", 70'001, "again")) << "a link works once";
    EXPECT_EQ((*store_->accountByEmail("ann@example.com"))->passwordHash, "fresh-hash");
    // The session was to last until 1,000,000, so it is the reset and not time that ended it.
    EXPECT_FALSE(*store_->accountBySession("s", 70'002)) << "a reset ends every session";
}

TEST_P(StorageTest, FailureCountsAreSharedAndStartAfreshAfterAQuietSpell) {
    auto other = open();
    // The last argument is when the count is forgotten. The second failure moves it from 1000 to
    // 1020, and the record is gone at exactly 1020.
    ASSERT_TRUE(store_->addFailure("k", 10, 1000));
    ASSERT_TRUE(other->addFailure("k", 20, 1020));
    const std::optional<FailureRecord> seen = *store_->failureRecord("k", 30);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->failures, 2) << "failures at another instance count too";
    EXPECT_EQ(seen->lastFailureMs, 20);
    EXPECT_FALSE(*store_->failureRecord("k", 1020)) << "forgotten after the quiet spell";
    ASSERT_TRUE(store_->addFailure("k", 2000, 3000));
    // The count is 1 and not 3: the two failures from before the quiet spell do not carry over.
    EXPECT_EQ((*store_->failureRecord("k", 2001))->failures, 1);
    ASSERT_TRUE(other->clearFailures("k"));
    EXPECT_FALSE(*store_->failureRecord("k", 2002));

    ASSERT_TRUE(store_->markProven("p", 500));
    EXPECT_TRUE(*other->isProven("p", 499));
    EXPECT_FALSE(*other->isProven("p", 500));
    ASSERT_TRUE(store_->addFailure("gone", 0, 100));
    ASSERT_TRUE(store_->addFailure("kept", 0, 10'000));
    // Pruning at 600 comes after the end of "gone" at 100 and before that of "kept" at 10,000,
    // which must survive.
    ASSERT_TRUE(store_->pruneCounters(600));
    EXPECT_TRUE(*store_->failureRecord("kept", 700));
}

TEST_P(StorageTest, ReopeningKeepsTheDataAndANewerSchemaIsRefused) {
    addAccount("ann@example.com", "ann");
    // Closed before reopening, so the account has to come from the stored data and not from a
    // store still open on it.
    store_.reset();
    store_ = open();
    ASSERT_NE(store_, nullptr);
    EXPECT_TRUE(*store_->accountByEmail("ann@example.com")) << "migrations run once";
    store_.reset();
    writeNewerSchemaVersion();
    // Calls openStorage directly because open() would report the expected refusal as a test
    // failure.
    auto refused = openStorage(config_, 2);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("newer"), std::string::npos) << refused.error().message;
}

INSTANTIATE_TEST_SUITE_P(BothStores, StorageTest, testing::Values(Store::Sqlite, Store::Postgres), testName);

} // namespace
} // namespace quorzy::backend::test
