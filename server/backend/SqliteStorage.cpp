/*
 * Keeps accounts, sessions, scores, reset links and failure counters in SQLite behind a small pool
 * of connections. Operations lease a connection, run fixed statements on it and turn the rows into
 * values; those that must check before they write do both inside one Transaction. A write lease
 * also carries writeMutex_, so writers of one storage object take turns while readers use other
 * connections. A method must not call another leasing method while it holds a lease, since it
 * could wait for itself; shared steps such as namesOutcome() take the connection instead.
 */
#include "server/backend/SqliteStorage.h"

#include "server/backend/SqliteSchema.h"

namespace quorzy::backend {

namespace {

// Rows of account queries list: id, email, username, password_hash, total_peanuts, has_nft.
Account readAccount(const Statement& row) {
    return Account{row.integer(0), row.text(1), row.text(2), row.text(3), row.integer(4), row.integer(5) != 0};
}

// Steps once and treats a missing row as an empty optional, not as an error. The values are copied
// out, so the result outlives the statement.
Result<std::optional<Account>> optionalAccount(Statement& statement) {
    QUORZY_TRY(row, statement.step());
    if (!*row) return std::optional<Account>();
    return std::optional<Account>(readAccount(statement));
}

// These numbers are stored in scores and verified_runs, so changing the mapping would move
// existing rows to the other board.
std::int64_t boardNumber(Board board) { return board == Board::Mega ? 0 : 1; }

// Created here means that both names are free; nothing is inserted. The email is looked up first,
// so when both are taken the answer is EmailTaken. Emails compare byte for byte, while the
// username column is NOCASE, so "Bob" is taken once "bob" exists.
Result<CreateAccountOutcome> namesOutcome(SqliteConnection& db, std::string_view email, std::string_view username) {
    QUORZY_TRY(byEmail, db.prepare("SELECT 1 FROM accounts WHERE email = ?1"));
    QUORZY_TRY(emailRow, byEmail->bind(1, email).step());
    if (*emailRow) return CreateAccountOutcome::EmailTaken;
    QUORZY_TRY(byName, db.prepare("SELECT 1 FROM accounts WHERE username = ?1"));
    QUORZY_TRY(nameRow, byName->bind(1, username).step());
    if (*nameRow) return CreateAccountOutcome::UsernameTaken;
    return CreateAccountOutcome::Created;
}

} // namespace

Result<std::unique_ptr<SqliteStorage>> SqliteStorage::open(const std::filesystem::path& file,
                                                           SqliteConnection::Sync sync, int connections) {
    // The pool needs at least one connection: with zero, no migration would run and the first
    // lease would wait forever.
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage());
    for (int i = 0; i < connections; ++i) {
        QUORZY_TRY(connection, SqliteConnection::open(file, sync));
        // The schema is brought up to date on the first connection before the others open, so the
        // rest of the pool starts on the current layout.
        if (i == 0) {
            QUORZY_TRY(migrated, migrateSchema(**connection));
        }
        storage->idle_.push_back(std::move(*connection));
    }
    return storage;
}

SqliteStorage::Lease SqliteStorage::lease(Access access) {
    // Writers of this process queue here instead of in SQLite, whose busy handler sleeps for milliseconds;
    // the busy time-out is left for writers from other processes, such as an operator command.
    std::unique_lock<std::mutex> writeLock;
    // The write lock is taken before a connection. The other way round, queued writers would each
    // sit on a connection and could leave none for readers.
    if (access == Access::Write) writeLock = std::unique_lock(writeMutex_);
    std::unique_lock lock(mutex_);
    // The predicate is checked again after each wake-up, so a spurious one, or a connection
    // already taken by another thread, just means waiting on.
    available_.wait(lock, [&] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection), std::move(writeLock));
}

void SqliteStorage::giveBack(std::unique_ptr<SqliteConnection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    // One returned connection can serve one waiter, so waking a single thread is enough; it is
    // done after the unlock so that thread does not run straight into a held mutex.
    available_.notify_one();
}

Result<Done> SqliteStorage::ping() {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement, db->prepare("SELECT 1"));
    QUORZY_TRY(row, statement->step());
    return Done{};
}

Result<CreateAccountOutcome> SqliteStorage::createAccount(const NewAccount& account) {
    auto db = lease(Access::Write);
    // Declared after the lease and so destroyed before it: on an early return the rollback runs
    // while this thread still owns the connection.
    QUORZY_TRY(transaction, Transaction::begin(*db));
    {
        // The names are checked inside the write transaction, so no other writer can take one
        // between this check and the insert. The inner block makes the statements reset before
        // COMMIT, so none is still active on the connection.
        QUORZY_TRY(outcome, namesOutcome(*db, account.email, account.username));
        if (*outcome != CreateAccountOutcome::Created) return *outcome;
        QUORZY_TRY(insert, db->prepare("INSERT INTO accounts (email, username, password_hash, created_at_ms) "
                                       "VALUES (?1, ?2, ?3, ?4)"));
        QUORZY_TRY(inserted, insert->bind(1, account.email)
                                 .bind(2, account.username)
                                 .bind(3, account.passwordHash)
                                 .bind(4, account.createdAtMs)
                                 .run());
    }
    QUORZY_TRY(committed, transaction->commit());
    return CreateAccountOutcome::Created;
}

// Gives an early answer only, since another caller may take a name right after it; createAccount()
// repeats the check under the write lock.
Result<CreateAccountOutcome> SqliteStorage::checkNewAccount(std::string_view email, std::string_view username) {
    auto db = lease(Access::Read);
    return namesOutcome(*db, email, username);
}

Result<std::optional<Account>> SqliteStorage::accountByEmail(std::string_view email) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement, db->prepare("SELECT id, email, username, password_hash, total_peanuts, has_nft "
                                      "FROM accounts WHERE email = ?1"));
    statement->bind(1, email);
    return optionalAccount(*statement);
}

Result<std::optional<Account>> SqliteStorage::accountBySession(std::string_view tokenHash, std::int64_t nowMs) {
    auto db = lease(Access::Read);
    // Expiry is exclusive: a session that expires at 1000 is found at 999 and no longer at 1000.
    // Stale rows may still be in the table, so the time test is what ends a session.
    QUORZY_TRY(statement, db->prepare("SELECT a.id, a.email, a.username, a.password_hash, a.total_peanuts, a.has_nft "
                                      "FROM sessions s JOIN accounts a ON a.id = s.account_id "
                                      "WHERE s.token_hash = ?1 AND s.expires_at_ms > ?2"));
    statement->bind(1, tokenHash).bind(2, nowMs);
    return optionalAccount(*statement);
}

Result<Done> SqliteStorage::setPasswordHash(std::int64_t accountId, const std::string& passwordHash) {
    auto db = lease(Access::Write);
    // An unknown id changes no row and still counts as success. Open sessions are left alone here,
    // unlike in useResetLink().
    QUORZY_TRY(statement, db->prepare("UPDATE accounts SET password_hash = ?2 WHERE id = ?1"));
    return statement->bind(1, accountId).bind(2, passwordHash).run();
}

Result<Done> SqliteStorage::deleteAccount(std::int64_t accountId) {
    auto db = lease(Access::Write);
    // Sessions, scores, reset links and verified runs go with the account through ON DELETE
    // CASCADE, which works because each connection turns foreign_keys on. Failure counts and
    // proven keys do not refer to accounts and stay.
    QUORZY_TRY(statement, db->prepare("DELETE FROM accounts WHERE id = ?1"));
    return statement->bind(1, accountId).run();
}

Result<bool> SqliteStorage::grantNft(std::string_view email) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement, db->prepare("UPDATE accounts SET has_nft = 1 WHERE email = ?1"));
    QUORZY_TRY(ran, statement->bind(1, email).run());
    // SQLite counts matched rows even if the value was already 1, so a repeated grant returns true
    // again; false means that no account has this email.
    return statement->changes() > 0;
}

Result<Done> SqliteStorage::setTotalPeanuts(std::int64_t accountId, std::int64_t total) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement, db->prepare("UPDATE accounts SET total_peanuts = ?2 WHERE id = ?1"));
    return statement->bind(1, accountId).bind(2, total).run();
}

// Allows one live session per account. Expired ones are dropped, a remaining one makes the call
// return with nothing started, and otherwise the session is inserted and the account marked as
// logged in, all in one transaction so that two simultaneous logins cannot both succeed.
Result<SessionStart> SqliteStorage::startSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                                 std::int64_t expiresAtMs) {
    auto db = lease(Access::Write);
    QUORZY_TRY(transaction, Transaction::begin(*db));
    SessionStart start;
    {
        // Must run before the check for an active session, which does not look at the expiry and
        // would let a stale row block the login.
        QUORZY_TRY(expired, db->prepare("DELETE FROM sessions WHERE account_id = ?1 AND expires_at_ms <= ?2"));
        QUORZY_TRY(dropped, expired->bind(1, accountId).bind(2, nowMs).run());
        QUORZY_TRY(active, db->prepare("SELECT 1 FROM sessions WHERE account_id = ?1"));
        QUORZY_TRY(activeRow, active->bind(1, accountId).step());
        // Returning without a commit rolls back the deletion above as well; the expired rows are
        // then dropped by a later login that succeeds.
        if (*activeRow) return start;
        QUORZY_TRY(first, db->prepare("SELECT logged_in_ever FROM accounts WHERE id = ?1"));
        QUORZY_TRY(firstRow, first->bind(1, accountId).step());
        if (!*firstRow) return Error{"the account vanished while logging in"};
        // The old flag is read before it is set further down. Both happen in the same transaction,
        // so a failed login does not use up the first-login result.
        start.firstLogin = first->integer(0) == 0;
        QUORZY_TRY(insert, db->prepare("INSERT INTO sessions (token_hash, account_id, created_at_ms, expires_at_ms) "
                                       "VALUES (?1, ?2, ?3, ?4)"));
        QUORZY_TRY(inserted, insert->bind(1, tokenHash).bind(2, accountId).bind(3, nowMs).bind(4, expiresAtMs).run());
        QUORZY_TRY(mark, db->prepare("UPDATE accounts SET logged_in_ever = 1 WHERE id = ?1"));
        QUORZY_TRY(marked, mark->bind(1, accountId).run());
    }
    QUORZY_TRY(committed, transaction->commit());
    // Set after the commit, so a started session is never reported unless it is stored.
    start.started = true;
    return start;
}

Result<bool> SqliteStorage::endSession(std::string_view tokenHash) {
    auto db = lease(Access::Write);
    // The expiry is not looked at, so ending a session that has expired but is still stored also
    // returns true.
    QUORZY_TRY(statement, db->prepare("DELETE FROM sessions WHERE token_hash = ?1"));
    QUORZY_TRY(ran, statement->bind(1, tokenHash).run());
    return statement->changes() > 0;
}

Result<Done> SqliteStorage::endAllSessions(std::int64_t accountId) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement, db->prepare("DELETE FROM sessions WHERE account_id = ?1"));
    return statement->bind(1, accountId).run();
}

Result<bool> SqliteStorage::raiseScore(std::int64_t accountId, Board board, std::int64_t score, std::int64_t nowMs) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement,
               db->prepare("INSERT INTO scores (account_id, board, best, reached_at_ms) VALUES (?1, ?2, ?3, ?4) "
                           "ON CONFLICT (account_id, board) DO UPDATE "
                           "SET best = excluded.best, reached_at_ms = excluded.reached_at_ms "
                           "WHERE excluded.best > scores.best"));
    QUORZY_TRY(ran, statement->bind(1, accountId).bind(2, boardNumber(board)).bind(3, score).bind(4, nowMs).run());
    return statement->changes() > 0;
}

namespace {
// Rows of account id, user name, best score and when it was reached.
Result<std::vector<BoardEntry>> boardEntries(Statement& statement) {
    std::vector<BoardEntry> entries;
    while (true) {
        QUORZY_TRY(row, statement.step());
        if (!*row) return entries;
        // Read by position, so each query passed in here must select its columns in this order.
        entries.push_back({statement.integer(0), statement.text(1), statement.integer(2), statement.integer(3)});
    }
}
} // namespace

Result<std::vector<BoardEntry>> SqliteStorage::topScores(Board board, int limit) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement,
               db->prepare("SELECT s.account_id, a.username, s.best, s.reached_at_ms "
                           "FROM scores s JOIN accounts a ON a.id = s.account_id "
                           "WHERE s.board = ?1 ORDER BY s.best DESC, s.reached_at_ms, s.account_id LIMIT ?2"));
    statement->bind(1, boardNumber(board)).bind(2, static_cast<std::int64_t>(limit));
    return boardEntries(*statement);
}

Result<std::optional<std::int64_t>> SqliteStorage::bestScore(std::int64_t accountId, Board board) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement, db->prepare("SELECT best FROM scores WHERE account_id = ?1 AND board = ?2"));
    QUORZY_TRY(row, statement->bind(1, accountId).bind(2, boardNumber(board)).step());
    // An empty optional means no score on this board, which differs from a stored best of 0.
    if (!*row) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{statement->integer(0)};
}

Result<bool> SqliteStorage::storeVerifiedRun(std::int64_t accountId, Board board, std::int64_t score,
                                             std::string_view record) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement,
               db->prepare("INSERT INTO verified_runs (account_id, board, score, record) "
                           "SELECT ?1, ?2, ?3, ?4 FROM scores WHERE account_id = ?1 AND board = ?2 AND best = ?3 "
                           "ON CONFLICT (account_id, board) DO UPDATE SET score = excluded.score, "
                           "record = excluded.record"));
    QUORZY_TRY(ran, statement->bind(1, accountId).bind(2, boardNumber(board)).bind(3, score).bindBlob(4, record).run());
    return statement->changes() > 0;
}

Result<std::vector<BoardEntry>> SqliteStorage::topVerifiedScores(Board board, int limit) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement,
               db->prepare("SELECT s.account_id, a.username, s.best, s.reached_at_ms "
                           "FROM scores s JOIN accounts a ON a.id = s.account_id "
                           "JOIN verified_runs v ON v.account_id = s.account_id AND v.board = s.board "
                           "AND v.score = s.best "
                           "WHERE s.board = ?1 ORDER BY s.best DESC, s.reached_at_ms, s.account_id LIMIT ?2"));
    statement->bind(1, boardNumber(board)).bind(2, static_cast<std::int64_t>(limit));
    return boardEntries(*statement);
}

Result<std::optional<std::string>> SqliteStorage::verifiedRun(Board board, std::string_view username) {
    auto db = lease(Access::Read);
    // Returns the record only while it still matches the best score, as in topVerifiedScores().
    // The username matches without regard to ASCII case through the column's collation. An unknown
    // user, no run and an outdated run all give an empty optional.
    QUORZY_TRY(statement, db->prepare("SELECT v.record FROM verified_runs v JOIN accounts a ON a.id = v.account_id "
                                      "JOIN scores s ON s.account_id = v.account_id AND s.board = v.board "
                                      "AND s.best = v.score WHERE a.username = ?1 AND v.board = ?2"));
    QUORZY_TRY(row, statement->bind(1, username).bind(2, boardNumber(board)).step());
    if (!*row) return std::optional<std::string>{};
    return std::optional<std::string>{statement->blob(0)};
}

// Keeps at most one link per account and limits how often a new one is made. False means the last
// link is too recent; that link is left in place.
Result<bool> SqliteStorage::storeResetLink(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                           std::int64_t expiresAtMs, std::int64_t minIntervalMs) {
    auto db = lease(Access::Write);
    QUORZY_TRY(transaction, Transaction::begin(*db));
    {
        QUORZY_TRY(recent, db->prepare("SELECT 1 FROM reset_links WHERE account_id = ?1 AND created_at_ms > ?2"));
        // With nowMs 100000 and an interval of 60000 the bound is 40000: a link made at 40001
        // still blocks, one made at 40000 does not. The link's own expiry plays no part.
        QUORZY_TRY(recentRow, recent->bind(1, accountId).bind(2, nowMs - minIntervalMs).step());
        if (*recentRow) return false;
        QUORZY_TRY(older, db->prepare("DELETE FROM reset_links WHERE account_id = ?1"));
        QUORZY_TRY(dropped, older->bind(1, accountId).run());
        QUORZY_TRY(insert, db->prepare("INSERT INTO reset_links (token_hash, account_id, created_at_ms, expires_at_ms) "
                                       "VALUES (?1, ?2, ?3, ?4)"));
        QUORZY_TRY(inserted, insert->bind(1, tokenHash).bind(2, accountId).bind(3, nowMs).bind(4, expiresAtMs).run());
    }
    QUORZY_TRY(committed, transaction->commit());
    return true;
}

// Only looks and does not use the link up, so useResetLink() checks it again when the password is
// really changed.
Result<bool> SqliteStorage::resetLinkValid(std::string_view tokenHash, std::int64_t nowMs) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement, db->prepare("SELECT 1 FROM reset_links WHERE token_hash = ?1 AND expires_at_ms > ?2"));
    return statement->bind(1, tokenHash).bind(2, nowMs).step();
}

// Consumes the link, sets the new password and ends the account's sessions in one transaction. A
// failure in any step rolls back the rest, so the link stays usable, and of two calls with the
// same link the second finds no row and returns false.
Result<bool> SqliteStorage::useResetLink(std::string_view tokenHash, std::int64_t nowMs,
                                         const std::string& passwordHash) {
    auto db = lease(Access::Write);
    QUORZY_TRY(transaction, Transaction::begin(*db));
    {
        QUORZY_TRY(link,
                   db->prepare("SELECT account_id FROM reset_links WHERE token_hash = ?1 AND expires_at_ms > ?2"));
        QUORZY_TRY(linkRow, link->bind(1, tokenHash).bind(2, nowMs).step());
        if (!*linkRow) return false;
        const std::int64_t accountId = link->integer(0);
        QUORZY_TRY(used, db->prepare("DELETE FROM reset_links WHERE account_id = ?1"));
        QUORZY_TRY(dropped, used->bind(1, accountId).run());
        QUORZY_TRY(update, db->prepare("UPDATE accounts SET password_hash = ?2 WHERE id = ?1"));
        QUORZY_TRY(updated, update->bind(1, accountId).bind(2, passwordHash).run());
        // Logs out whoever was signed in with the old password.
        QUORZY_TRY(sessions, db->prepare("DELETE FROM sessions WHERE account_id = ?1"));
        QUORZY_TRY(ended, sessions->bind(1, accountId).run());
    }
    QUORZY_TRY(committed, transaction->commit());
    return true;
}

Result<std::optional<FailureRecord>> SqliteStorage::failureRecord(std::string_view key, std::int64_t nowMs) {
    auto db = lease(Access::Read);
    // A count past its forget time is treated as absent even before pruneCounters() has removed
    // it.
    QUORZY_TRY(statement, db->prepare("SELECT failures, last_failure_ms FROM failure_counts "
                                      "WHERE key = ?1 AND forget_at_ms > ?2"));
    QUORZY_TRY(row, statement->bind(1, key).bind(2, nowMs).step());
    if (!*row) return std::optional<FailureRecord>();
    return std::optional<FailureRecord>(FailureRecord{static_cast<int>(statement->integer(0)), statement->integer(1)});
}

Result<Done> SqliteStorage::addFailure(std::string_view key, std::int64_t nowMs, std::int64_t forgetAtMs) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement,
               db->prepare("INSERT INTO failure_counts (key, failures, last_failure_ms, forget_at_ms) "
                           "VALUES (?1, 1, ?2, ?3) ON CONFLICT (key) DO UPDATE SET "
                           "failures = CASE WHEN failure_counts.forget_at_ms <= ?2 THEN 1 "
                           "ELSE failure_counts.failures + 1 END, "
                           "last_failure_ms = excluded.last_failure_ms, forget_at_ms = excluded.forget_at_ms"));
    return statement->bind(1, key).bind(2, nowMs).bind(3, forgetAtMs).run();
}

Result<Done> SqliteStorage::clearFailures(std::string_view key) {
    auto db = lease(Access::Write);
    QUORZY_TRY(statement, db->prepare("DELETE FROM failure_counts WHERE key = ?1"));
    return statement->bind(1, key).run();
}

Result<Done> SqliteStorage::markProven(std::string_view key, std::int64_t untilMs) {
    auto db = lease(Access::Write);
    // The new end time replaces the old one even when it is earlier, so a call can also shorten
    // the period.
    QUORZY_TRY(statement, db->prepare("INSERT INTO proven_keys (key, until_ms) VALUES (?1, ?2) "
                                      "ON CONFLICT (key) DO UPDATE SET until_ms = excluded.until_ms"));
    return statement->bind(1, key).bind(2, untilMs).run();
}

Result<bool> SqliteStorage::isProven(std::string_view key, std::int64_t nowMs) {
    auto db = lease(Access::Read);
    QUORZY_TRY(statement, db->prepare("SELECT 1 FROM proven_keys WHERE key = ?1 AND until_ms > ?2"));
    return statement->bind(1, key).bind(2, nowMs).step();
}

// Frees space only: failureRecord(), addFailure() and isProven() already ignore entries that are
// past their time, and the bounds here match theirs. The two deletes commit separately, so if the
// second fails the first still stands.
Result<Done> SqliteStorage::pruneCounters(std::int64_t nowMs) {
    auto db = lease(Access::Write);
    QUORZY_TRY(failures, db->prepare("DELETE FROM failure_counts WHERE forget_at_ms <= ?1"));
    QUORZY_TRY(prunedFailures, failures->bind(1, nowMs).run());
    QUORZY_TRY(proofs, db->prepare("DELETE FROM proven_keys WHERE until_ms <= ?1"));
    return proofs->bind(1, nowMs).run();
}

} // namespace quorzy::backend
