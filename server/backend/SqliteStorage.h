/*
 * Implements the Storage interface over a pool of SQLite connections. An operation takes a Lease,
 * works through its connection, and the lease's destructor passes that connection to giveBack. A
 * lease can also carry a write lock, which it keeps until the connection has been handed back.
 * Times come in from the caller, so expiry is judged by the caller's clock. Ordinary refusals,
 * such as a taken name or a used link, are values inside the Result, separate from its errors.
 */
#pragma once
// Storage in one SQLite file in WAL mode: readers never wait for the writer. A fixed pool of connections,
// one per worker thread, each with its own cached statements.

#include "server/backend/SqliteConnection.h"
#include "server/backend/Storage.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace quorzy::backend {

class SqliteStorage final : public Storage {
public:
    // Opens (creating if needed) and migrates the database file.
    static Result<std::unique_ptr<SqliteStorage>> open(const std::filesystem::path& file, SqliteConnection::Sync sync,
                                                       int connections);

    Result<Done> ping() override;
    Result<CreateAccountOutcome> createAccount(const NewAccount& account) override;
    // The answer can go stale at once: another caller may take the name before createAccount runs,
    // so createAccount's own outcome is the one that counts.
    Result<CreateAccountOutcome> checkNewAccount(std::string_view email, std::string_view username) override;
    Result<std::optional<Account>> accountByEmail(std::string_view email) override;
    Result<std::optional<Account>> accountBySession(std::string_view tokenHash, std::int64_t nowMs) override;
    Result<Done> setPasswordHash(std::int64_t accountId, const std::string& passwordHash) override;
    Result<Done> deleteAccount(std::int64_t accountId) override;
    Result<bool> grantNft(std::string_view email) override;
    Result<Done> setTotalPeanuts(std::int64_t accountId, std::int64_t total) override;
    Result<SessionStart> startSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                      std::int64_t expiresAtMs) override;
    Result<bool> endSession(std::string_view tokenHash) override;
    Result<Done> endAllSessions(std::int64_t accountId) override;
    Result<bool> raiseScore(std::int64_t accountId, Board board, std::int64_t score, std::int64_t nowMs) override;
    Result<std::vector<BoardEntry>> topScores(Board board, int limit) override;
    Result<std::optional<std::int64_t>> bestScore(std::int64_t accountId, Board board) override;
    // Comes after raiseScore for the same run, since the score must already be the stored best:
    // with a best of 900, a record for 700 gets false.
    Result<bool> storeVerifiedRun(std::int64_t accountId, Board board, std::int64_t score,
                                  std::string_view record) override;
    Result<std::vector<BoardEntry>> topVerifiedScores(Board board, int limit) override;
    Result<std::optional<std::string>> verifiedRun(Board board, std::string_view username) override;
    // With minIntervalMs at 60000, a link asked for 20 seconds after the last one gets false and
    // the earlier link stays.
    Result<bool> storeResetLink(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                std::int64_t expiresAtMs, std::int64_t minIntervalMs) override;
    Result<bool> resetLinkValid(std::string_view tokenHash, std::int64_t nowMs) override;
    Result<bool> useResetLink(std::string_view tokenHash, std::int64_t nowMs, const std::string& passwordHash) override;
    Result<std::optional<FailureRecord>> failureRecord(std::string_view key, std::int64_t nowMs) override;
    Result<Done> addFailure(std::string_view key, std::int64_t nowMs, std::int64_t forgetAtMs) override;
    Result<Done> clearFailures(std::string_view key) override;
    Result<Done> markProven(std::string_view key, std::int64_t untilMs) override;
    Result<bool> isProven(std::string_view key, std::int64_t nowMs) override;
    Result<Done> pruneCounters(std::int64_t nowMs) override;

private:
    // A connection taken from the pool for one operation and handed back when the lease ends.
    class Lease {
    public:
        Lease(SqliteStorage& owner, std::unique_ptr<SqliteConnection> connection,
              std::unique_lock<std::mutex> writeLock)
            : owner_(owner), writeLock_(std::move(writeLock)), connection_(std::move(connection)) {}
        // Deleting the copy operations also leaves the class without moves, so lease() has to
        // build its result in the return statement. Two leases on one connection would give it
        // back twice.
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The body runs before any member is destroyed, so the hand-back happens with the write
        // lock still held. A lease must end before its storage does, as owner_ is a plain
        // reference.
        ~Lease() { owner_.giveBack(std::move(connection_)); }
        SqliteConnection& operator*() { return *connection_; }
        SqliteConnection* operator->() { return connection_.get(); }

    private:
        SqliteStorage& owner_;
        std::unique_lock<std::mutex> writeLock_; // released after the connection is back in the pool
        std::unique_ptr<SqliteConnection> connection_;
    };

    enum class Access { Read, Write };

    // Private, so open() is the only way in from outside and callers get a storage only through
    // its Result.
    SqliteStorage() = default;
    Lease lease(Access access);
    void giveBack(std::unique_ptr<SqliteConnection> connection);

    // Separate from mutex_, because giveBack runs while a lease may still hold its write lock.
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
};

} // namespace quorzy::backend
