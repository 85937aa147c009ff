#include "server/backend/SqliteSchema.h"

#include <array>
#include <string>

namespace quorzy::backend {

namespace {

// Append only: a released step is never edited, a change is a new step.
constexpr std::array kMigrations = {
    R"sql(
CREATE TABLE accounts (
    id            INTEGER PRIMARY KEY,
    email         TEXT NOT NULL UNIQUE,
    username      TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    total_peanuts INTEGER NOT NULL DEFAULT 0,
    has_nft       INTEGER NOT NULL DEFAULT 0,
    logged_in_ever INTEGER NOT NULL DEFAULT 0,
    created_at_ms INTEGER NOT NULL
);
CREATE TABLE sessions (
    token_hash    TEXT PRIMARY KEY,
    account_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_at_ms INTEGER NOT NULL,
    expires_at_ms INTEGER NOT NULL
);
CREATE INDEX sessions_by_account ON sessions(account_id);
CREATE TABLE scores (
    account_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    board         INTEGER NOT NULL,
    best          INTEGER NOT NULL,
    reached_at_ms INTEGER NOT NULL,
    PRIMARY KEY (account_id, board)
);
CREATE INDEX scores_by_rank ON scores(board, best DESC, reached_at_ms, account_id);
CREATE TABLE reset_links (
    token_hash    TEXT PRIMARY KEY,
    account_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_at_ms INTEGER NOT NULL,
    expires_at_ms INTEGER NOT NULL
);
CREATE INDEX reset_links_by_account ON reset_links(account_id);
)sql",
    R"sql(
CREATE TABLE failure_counts (
    key             TEXT PRIMARY KEY,
    failures        INTEGER NOT NULL,
    last_failure_ms INTEGER NOT NULL,
    forget_at_ms    INTEGER NOT NULL
);
CREATE INDEX failure_counts_by_forget ON failure_counts(forget_at_ms);
CREATE TABLE proven_keys (
    key      TEXT PRIMARY KEY,
    until_ms INTEGER NOT NULL
);
CREATE INDEX proven_keys_by_until ON proven_keys(until_ms);
)sql",
    // A verified run counts while its score is the account's best on the board; one per account and board.
    R"sql(
CREATE TABLE verified_runs (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    board      INTEGER NOT NULL,
    score      INTEGER NOT NULL,
    record     BLOB NOT NULL,
    PRIMARY KEY (account_id, board)
);
)sql",
};

Result<int> storedVersion(SqliteConnection& connection) {
    auto statement = connection.prepare("PRAGMA user_version");
    if (!statement) return statement.error();
    auto row = statement->step();
    if (!row) return row.error();
    return static_cast<int>(statement->integer(0));
}

} // namespace

int currentSchemaVersion() { return static_cast<int>(kMigrations.size()); }

Result<Done> migrateSchema(SqliteConnection& connection) {
    while (true) {
        // The version is read inside the write transaction so that two processes opening the same database
        // at once never run a step twice.
        auto transaction = Transaction::begin(connection);
        if (!transaction) return transaction.error();
        auto version = storedVersion(connection);
        if (!version) return version.error();
        if (*version > currentSchemaVersion())
            return Error{"the database has schema version " + std::to_string(*version) + ", newer than this server's " +
                         std::to_string(currentSchemaVersion()) + "; use a newer server"};
        if (*version == currentSchemaVersion()) return Done{};
        auto applied = connection.exec(kMigrations[*version]);
        if (!applied) return Error{"schema step " + std::to_string(*version + 1) + ": " + applied.error().message};
        // PRAGMA takes no bound parameters; the number comes from our own table, never from input.
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(*version + 1);
        auto recorded = connection.exec(setVersion.c_str());
        if (!recorded) return recorded.error();
        auto committed = transaction->commit();
        if (!committed) return committed.error();
    }
}

} // namespace quorzy::backend
