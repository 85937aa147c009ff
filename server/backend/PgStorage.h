#pragma once
// Storage on a PostgreSQL server that several instances of the server share. Every statement is prepared
// once per connection; operations of more than one statement run in one transaction, and those that must
// see one account's state unchanged (one session per account, one reset mail a minute) lock its row first.

#include "server/backend/PgPool.h"
#include "server/backend/Storage.h"

#include <memory>
#include <string>

namespace quorzy::backend {

class PgStorage final : public Storage {
public:
    // Connects and migrates the schema; `connections` is the pool's size.
    static Result<std::unique_ptr<PgStorage>> open(const std::string& url, int connections);

    Result<Done> ping() override;
    Result<CreateAccountOutcome> createAccount(const NewAccount& account) override;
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
    Result<bool> storeVerifiedRun(std::int64_t accountId, Board board, std::int64_t score,
                                  std::string_view record) override;
    Result<std::vector<BoardEntry>> topVerifiedScores(Board board, int limit) override;
    Result<std::optional<std::string>> verifiedRun(Board board, std::string_view username) override;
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
    PgStorage(const std::string& url, int connections);

    PgPool pool_;
};

} // namespace quorzy::backend
