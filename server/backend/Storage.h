#pragma once
// What the server keeps, behind one small interface: one SQLite file on one machine, or a PostgreSQL server
// that several instances share. Every operation is atomic on its own, also across instances. Errors with
// `unavailable` set mean the database is out of reach for now.

#include "server/backend/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorzy::backend {

struct Account {
    std::int64_t id = 0;
    std::string email;
    std::string username;
    std::string passwordHash;
    std::int64_t totalPeanuts = 0;
    bool hasNft = false;
};

struct NewAccount {
    std::string email; // lower case
    std::string username;
    std::string passwordHash;
    std::int64_t createdAtMs = 0;
};

enum class Board { Mega, Quorzy };

struct BoardEntry {
    std::int64_t accountId = 0;
    std::string username;
    std::int64_t score = 0;
    std::int64_t reachedAtMs = 0; // breaks ties: who reached the score first ranks higher
};

// A count of failures under a key, such as an address's failed logins; forgotten once forgetAtMs passes.
struct FailureRecord {
    int failures = 0;
    std::int64_t lastFailureMs = 0;
};

enum class CreateAccountOutcome { Created, EmailTaken, UsernameTaken };

struct SessionStart {
    bool started = false;    // false: another session of the account is still active
    bool firstLogin = false; // the account had never logged in before
};

class Storage {
public:
    virtual ~Storage() = default;

    // A cheap round trip that proves the database answers.
    virtual Result<Done> ping() = 0;

    virtual Result<CreateAccountOutcome> createAccount(const NewAccount& account) = 0;
    // What createAccount would answer for these names now, without creating anything.
    virtual Result<CreateAccountOutcome> checkNewAccount(std::string_view email, std::string_view username) = 0;
    virtual Result<std::optional<Account>> accountByEmail(std::string_view email) = 0;
    // The account whose session has this token hash and has not expired.
    virtual Result<std::optional<Account>> accountBySession(std::string_view tokenHash, std::int64_t nowMs) = 0;
    virtual Result<Done> setPasswordHash(std::int64_t accountId, const std::string& passwordHash) = 0;
    // Removes the account with its sessions, scores and reset links.
    virtual Result<Done> deleteAccount(std::int64_t accountId) = 0;
    // Returns false when no account has this e-mail.
    virtual Result<bool> grantNft(std::string_view email) = 0;
    virtual Result<Done> setTotalPeanuts(std::int64_t accountId, std::int64_t total) = 0;

    // Starts a session unless one of the account is still active; expired sessions are dropped first.
    virtual Result<SessionStart> startSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                              std::int64_t expiresAtMs) = 0;
    // Returns false when no session had this token hash.
    virtual Result<bool> endSession(std::string_view tokenHash) = 0;
    virtual Result<Done> endAllSessions(std::int64_t accountId) = 0;

    // Keeps the higher of the stored and the given score; true when the stored one went up.
    virtual Result<bool> raiseScore(std::int64_t accountId, Board board, std::int64_t score, std::int64_t nowMs) = 0;
    // Best scores first; equal scores in the order they were reached, then by account. limit < 0: all rows.
    virtual Result<std::vector<BoardEntry>> topScores(Board board, int limit) = 0;

    // The account's best score on the board; nothing when it has none there.
    virtual Result<std::optional<std::int64_t>> bestScore(std::int64_t accountId, Board board) = 0;
    // Keeps `record`, a verified run that ended at `score`, as the account's one record on the board, when
    // `score` is still the account's best there; false, storing nothing, when the best is another score.
    virtual Result<bool> storeVerifiedRun(std::int64_t accountId, Board board, std::int64_t score,
                                          std::string_view record) = 0;
    // As topScores, but only the entries whose best score has a verified record.
    virtual Result<std::vector<BoardEntry>> topVerifiedScores(Board board, int limit) = 0;
    // The verified record behind the board entry of the account with this user name (any letter case).
    virtual Result<std::optional<std::string>> verifiedRun(Board board, std::string_view username) = 0;

    // Stores a reset link for the account, replacing older ones; returns false (and stores nothing) when one
    // was issued less than minIntervalMs ago, so that the mailbox cannot be flooded.
    virtual Result<bool> storeResetLink(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                        std::int64_t expiresAtMs, std::int64_t minIntervalMs) = 0;
    // True when the link exists and has not expired.
    virtual Result<bool> resetLinkValid(std::string_view tokenHash, std::int64_t nowMs) = 0;
    // Uses the link once: sets the new password hash and ends every session. Returns false when the link is
    // unknown, used or expired.
    virtual Result<bool> useResetLink(std::string_view tokenHash, std::int64_t nowMs,
                                      const std::string& passwordHash) = 0;

    // Failure counts live here rather than in memory, so every instance sees every failure. A key that
    // fails again after forgetAtMs of its record has passed starts afresh from one.
    virtual Result<std::optional<FailureRecord>> failureRecord(std::string_view key, std::int64_t nowMs) = 0;
    virtual Result<Done> addFailure(std::string_view key, std::int64_t nowMs, std::int64_t forgetAtMs) = 0;
    virtual Result<Done> clearFailures(std::string_view key) = 0;
    // A key (an address on an account) that gave the right password, remembered until untilMs.
    virtual Result<Done> markProven(std::string_view key, std::int64_t untilMs) = 0;
    virtual Result<bool> isProven(std::string_view key, std::int64_t nowMs) = 0;
    // Drops forgotten failure counts and expired proofs.
    virtual Result<Done> pruneCounters(std::int64_t nowMs) = 0;
};

} // namespace quorzy::backend
