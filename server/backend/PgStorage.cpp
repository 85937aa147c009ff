/*
 * Keeps accounts, sessions, scores, reset links and failure counts in PostgreSQL. Each method
 * hands a lambda to the pool, which leases it a connection, and the lambda runs statements from
 * kStatements by name. Single statements and plain reads use a nontransaction, where each
 * statement commits by itself; steps that must hold together use pqxx::work, which rolls back
 * unless commit is reached. The pool may run a lambda a second time after a reused connection
 * breaks, so a lambda must not carry state over from its first try.
 */
#include "server/backend/PgStorage.h"

#include "server/backend/PgSchema.h"

#include <utility>

namespace quorzy::backend {

namespace {

using Row = pqxx::row;

// Every statement the server runs, prepared on each connection under its name.
constexpr std::pair<const char*, const char*> kStatements[] = {
    {"ping", "SELECT 1"},
    {"email_taken", "SELECT 1 FROM accounts WHERE email = $1"},
    {"name_taken", "SELECT 1 FROM accounts WHERE lower(username) = lower($1)"},
    {"insert_account", "INSERT INTO accounts (email, username, password_hash, created_at_ms) VALUES ($1, $2, $3, $4)"},
    {"account_by_email",
     "SELECT id, email, username, password_hash, total_peanuts, has_nft FROM accounts WHERE email = $1"},
    {"account_by_session",
     "SELECT a.id, a.email, a.username, a.password_hash, a.total_peanuts, a.has_nft "
     "FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = $1 AND s.expires_at_ms > $2"},
    {"set_password", "UPDATE accounts SET password_hash = $2 WHERE id = $1"},
    {"delete_account", "DELETE FROM accounts WHERE id = $1"},
    {"grant_nft", "UPDATE accounts SET has_nft = TRUE WHERE email = $1"},
    {"set_peanuts", "UPDATE accounts SET total_peanuts = $2 WHERE id = $1"},
    {"lock_account", "SELECT logged_in_ever FROM accounts WHERE id = $1 FOR UPDATE"},
    {"drop_expired_sessions", "DELETE FROM sessions WHERE account_id = $1 AND expires_at_ms <= $2"},
    {"has_session", "SELECT 1 FROM sessions WHERE account_id = $1"},
    {"insert_session",
     "INSERT INTO sessions (token_hash, account_id, created_at_ms, expires_at_ms) VALUES ($1, $2, $3, $4)"},
    {"mark_logged_in", "UPDATE accounts SET logged_in_ever = TRUE WHERE id = $1"},
    {"end_session", "DELETE FROM sessions WHERE token_hash = $1"},
    {"end_all_sessions", "DELETE FROM sessions WHERE account_id = $1"},
    {"raise_score",
     "INSERT INTO scores (account_id, board, best, reached_at_ms) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (account_id, board) DO UPDATE SET best = excluded.best, reached_at_ms = excluded.reached_at_ms "
     "WHERE excluded.best > scores.best"},
    {"top_scores",
     "SELECT s.account_id, a.username, s.best, s.reached_at_ms FROM scores s JOIN accounts a ON a.id = s.account_id "
     "WHERE s.board = $1 ORDER BY s.best DESC, s.reached_at_ms, s.account_id "
     "LIMIT CASE WHEN $2::bigint < 0 THEN NULL ELSE $2::bigint END"},
    {"best_score", "SELECT best FROM scores WHERE account_id = $1 AND board = $2"},
    {"store_verified_run",
     "INSERT INTO verified_runs (account_id, board, score, record) "
     "SELECT $1, $2, $3, decode($4, 'hex') FROM scores WHERE account_id = $1 AND board = $2 AND best = $3 "
     "ON CONFLICT (account_id, board) DO UPDATE SET score = excluded.score, record = excluded.record"},
    {"top_verified_scores",
     "SELECT s.account_id, a.username, s.best, s.reached_at_ms FROM scores s JOIN accounts a ON a.id = s.account_id "
     "JOIN verified_runs v ON v.account_id = s.account_id AND v.board = s.board AND v.score = s.best "
     "WHERE s.board = $1 ORDER BY s.best DESC, s.reached_at_ms, s.account_id "
     "LIMIT CASE WHEN $2::bigint < 0 THEN NULL ELSE $2::bigint END"},
    {"verified_run", "SELECT encode(v.record, 'hex') FROM verified_runs v JOIN accounts a ON a.id = v.account_id "
                     "JOIN scores s ON s.account_id = v.account_id AND s.board = v.board AND s.best = v.score "
                     "WHERE lower(a.username) = lower($1) AND v.board = $2"},
    {"recent_reset_link", "SELECT 1 FROM reset_links WHERE account_id = $1 AND created_at_ms > $2"},
    {"drop_reset_links", "DELETE FROM reset_links WHERE account_id = $1"},
    {"insert_reset_link",
     "INSERT INTO reset_links (token_hash, account_id, created_at_ms, expires_at_ms) VALUES ($1, $2, $3, $4)"},
    {"reset_link_valid", "SELECT 1 FROM reset_links WHERE token_hash = $1 AND expires_at_ms > $2"},
    {"use_reset_link", "DELETE FROM reset_links WHERE token_hash = $1 AND expires_at_ms > $2 RETURNING account_id"},
    {"failure_record", "SELECT failures, last_failure_ms FROM failure_counts WHERE key = $1 AND forget_at_ms > $2"},
    {"add_failure", "INSERT INTO failure_counts (key, failures, last_failure_ms, forget_at_ms) VALUES ($1, 1, $2, $3) "
                    "ON CONFLICT (key) DO UPDATE SET failures = CASE WHEN failure_counts.forget_at_ms <= $2 THEN 1 "
                    "ELSE failure_counts.failures + 1 END, last_failure_ms = excluded.last_failure_ms, "
                    "forget_at_ms = excluded.forget_at_ms"},
    {"clear_failures", "DELETE FROM failure_counts WHERE key = $1"},
    {"mark_proven", "INSERT INTO proven_keys (key, until_ms) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET until_ms "
                    "= excluded.until_ms"},
    {"is_proven", "SELECT 1 FROM proven_keys WHERE key = $1 AND until_ms > $2"},
    {"prune_failures", "DELETE FROM failure_counts WHERE forget_at_ms <= $1"},
    {"prune_proofs", "DELETE FROM proven_keys WHERE until_ms <= $1"},
};

// The pool calls this for each connection it makes, so a statement added to the table is available
// on whichever connection a method is given.
void prepareAll(pqxx::connection& connection) {
    for (const auto& [name, sql] : kStatements) connection.prepare(name, sql);
}

// Columns are read by position, so account_by_email and account_by_session must both select id,
// email, username, password_hash, total_peanuts and has_nft in this order.
Account readAccount(const Row& row) {
    return Account{row[0].as<std::int64_t>(), row[1].as<std::string>(),  row[2].as<std::string>(),
                   row[3].as<std::string>(),  row[4].as<std::int64_t>(), row[5].as<bool>()};
}

std::optional<Account> optionalAccount(const pqxx::result& rows) {
    if (rows.empty()) return std::nullopt;
    return readAccount(rows[0]);
}

// These numbers are stored in the board columns; changing them would move existing scores to the
// other board.
int boardNumber(Board board) { return board == Board::Mega ? 0 : 1; }

// libpq reads parameters as C strings; text with a NUL byte would be cut short, so it never reaches a
// query. No stored e-mail holds one: sign-up checks the form.
bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Created means only that both names are free; nothing is inserted here. The e-mail is looked up
// first, so when both are taken the answer is EmailTaken. User names are compared without regard
// to case, so "Ann" collides with "ann", while the e-mail must match exactly.
CreateAccountOutcome namesOutcome(pqxx::transaction_base& tx, const std::string& email, const std::string& username) {
    if (!tx.exec_prepared("email_taken", email).empty()) return CreateAccountOutcome::EmailTaken;
    if (!tx.exec_prepared("name_taken", username).empty()) return CreateAccountOutcome::UsernameTaken;
    return CreateAccountOutcome::Created;
}

// One statement whose only answer is whether it changed any row.
template <class... Args> Result<bool> changesRows(PgPool& pool, const char* name, const Args&... args) {
    return pool.run<bool>([&](pqxx::connection& c) -> Result<bool> {
        // A lone statement is atomic in PostgreSQL, so it needs no transaction around it.
        pqxx::nontransaction tx(c);
        return tx.exec_prepared(name, args...).affected_rows() > 0;
    });
}

// Serves both ranking statements, which must select account id, user name, score and time in that
// order. A negative limit becomes LIMIT NULL in the SQL and returns the whole board; 0 returns no
// entries. Equal scores are ordered by the earlier time, then by the lower account id.
Result<std::vector<BoardEntry>> boardEntries(PgPool& pool, const char* statement, Board board, int limit) {
    return pool.run<std::vector<BoardEntry>>([&](pqxx::connection& c) -> Result<std::vector<BoardEntry>> {
        pqxx::nontransaction tx(c);
        // Declared inside the lambda, so a second try after a broken connection starts with an
        // empty list.
        std::vector<BoardEntry> entries;
        for (const Row& row : tx.exec_prepared(statement, boardNumber(board), limit))
            entries.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>(),
                               row[3].as<std::int64_t>()});
        return entries;
    });
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a byte such as 0xaf could be negative and index outside the digits; as
        // 175 it gives 10 and 15, so "af".
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The inverse of hexText, for what PostgreSQL's encode(..., 'hex') gives back.
std::string fromHex(std::string_view hex) {
    // Knows only digits and lower-case letters, which is what encode produces: '7' gives 7 and 'c'
    // gives 12. Other characters are not detected.
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
    return bytes;
}

// Drops the information whether a row changed, so callers get Done even when no row matched, for
// example for an account id that no longer exists. Only a database error comes through.
Result<Done> done(const Result<bool>& ran) {
    if (!ran) return ran.error();
    return Done{};
}

} // namespace

PgStorage::PgStorage(const std::string& url, int connections) : pool_(url, connections, prepareAll) {}

Result<std::unique_ptr<PgStorage>> PgStorage::open(const std::string& url, int connections) {
    std::unique_ptr<PgStorage> storage(new PgStorage(url, connections));
    QUORZY_TRY(migrated, storage->pool_.run<Done>([](pqxx::connection& c) { return migratePgSchema(c); }));
    return storage;
}

Result<Done> PgStorage::ping() {
    return pool_.run<Done>([](pqxx::connection& c) -> Result<Done> {
        pqxx::nontransaction tx(c);
        tx.exec_prepared("ping");
        return Done{};
    });
}

Result<CreateAccountOutcome> PgStorage::createAccount(const NewAccount& account) {
    return pool_.run<CreateAccountOutcome>([&](pqxx::connection& c) -> Result<CreateAccountOutcome> {
        try {
            pqxx::work tx(c);
            // A look ahead that gives the exact reason in the usual case; the database's unique
            // constraints still decide when two sign-ups race.
            const CreateAccountOutcome outcome = namesOutcome(tx, account.email, account.username);
            if (outcome != CreateAccountOutcome::Created) return outcome;
            tx.exec_prepared("insert_account", account.email, account.username, account.passwordHash,
                             account.createdAtMs);
            tx.commit();
            return CreateAccountOutcome::Created;
        } catch (const pqxx::unique_violation&) {
            // Another instance took one of the names between the check and the insert.
            pqxx::nontransaction tx(c);
            // The failed transaction has been rolled back by the time the handler runs, so the
            // connection can be used again. The exception does not say which outcome applies, so
            // the names are looked up once more.
            const CreateAccountOutcome outcome = namesOutcome(tx, account.email, account.username);
            // Both names are free again, so the other account was removed in the meantime.
            // Returning Created would report an account that was never inserted.
            if (outcome == CreateAccountOutcome::Created) return Error{"an account name collided and then vanished"};
            return outcome;
        }
    });
}

// Reserves nothing: a name that is free here can be taken a moment later, which is why
// createAccount checks again.
Result<CreateAccountOutcome> PgStorage::checkNewAccount(std::string_view email, std::string_view username) {
    return pool_.run<CreateAccountOutcome>([&](pqxx::connection& c) -> Result<CreateAccountOutcome> {
        pqxx::nontransaction tx(c);
        return namesOutcome(tx, std::string(email), std::string(username));
    });
}

Result<std::optional<Account>> PgStorage::accountByEmail(std::string_view email) {
    if (holdsNul(email)) return std::optional<Account>();
    return pool_.run<std::optional<Account>>([&](pqxx::connection& c) -> Result<std::optional<Account>> {
        pqxx::nontransaction tx(c);
        return optionalAccount(tx.exec_prepared("account_by_email", std::string(email)));
    });
}

// A session ends at the very millisecond of its expiry: with expires_at_ms 5000 it is found at
// nowMs 4999 and no longer at 5000.
Result<std::optional<Account>> PgStorage::accountBySession(std::string_view tokenHash, std::int64_t nowMs) {
    return pool_.run<std::optional<Account>>([&](pqxx::connection& c) -> Result<std::optional<Account>> {
        pqxx::nontransaction tx(c);
        return optionalAccount(tx.exec_prepared("account_by_session", std::string(tokenHash), nowMs));
    });
}

Result<Done> PgStorage::setPasswordHash(std::int64_t accountId, const std::string& passwordHash) {
    return done(changesRows(pool_, "set_password", accountId, passwordHash));
}

Result<Done> PgStorage::deleteAccount(std::int64_t accountId) {
    return done(changesRows(pool_, "delete_account", accountId));
}

// True means that the account exists, not that the flag was new: PostgreSQL counts a matched row
// as affected even if its value stays the same.
Result<bool> PgStorage::grantNft(std::string_view email) {
    if (holdsNul(email)) return false;
    return changesRows(pool_, "grant_nft", std::string(email));
}

Result<Done> PgStorage::setTotalPeanuts(std::int64_t accountId, std::int64_t total) {
    return done(changesRows(pool_, "set_peanuts", accountId, total));
}

// Allows one live session per account. If one exists, the result is returned without started being
// set and the new token is not stored.
Result<SessionStart> PgStorage::startSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                             std::int64_t expiresAtMs) {
    return pool_.run<SessionStart>([&](pqxx::connection& c) -> Result<SessionStart> {
        pqxx::work tx(c);
        // The account's row lock makes two logins at two instances take turns.
        const pqxx::result account = tx.exec_prepared("lock_account", accountId);
        if (account.empty()) return Error{"the account vanished while logging in"};
        // Must come before has_session, which does not look at expiry and would let an expired
        // session block the login.
        tx.exec_prepared("drop_expired_sessions", accountId, nowMs);
        SessionStart start;
        if (!tx.exec_prepared("has_session", accountId).empty()) {
            // Committed although no session is started, so that the removal of expired ones is
            // kept.
            tx.commit();
            return start;
        }
        // Comes from the row read before mark_logged_in changes the flag, so it is true only for a
        // login on an account never marked before.
        start.firstLogin = !account[0][0].as<bool>();
        tx.exec_prepared("insert_session", std::string(tokenHash), accountId, nowMs, expiresAtMs);
        tx.exec_prepared("mark_logged_in", accountId);
        tx.commit();
        start.started = true;
        return start;
    });
}

// Ending the same session twice gives true, then false, as the second call finds no row.
Result<bool> PgStorage::endSession(std::string_view tokenHash) {
    return changesRows(pool_, "end_session", std::string(tokenHash));
}

Result<Done> PgStorage::endAllSessions(std::int64_t accountId) {
    return done(changesRows(pool_, "end_all_sessions", accountId));
}

// True when the score was stored, either as the first on this board or as a new best. With a best
// of 500, another 500 changes nothing and gives false, keeping the time when it was first reached;
// 501 replaces both score and time. The comparison is part of the statement, so concurrent calls
// cannot lower a best.
Result<bool> PgStorage::raiseScore(std::int64_t accountId, Board board, std::int64_t score, std::int64_t nowMs) {
    return changesRows(pool_, "raise_score", accountId, boardNumber(board), score, nowMs);
}

Result<std::vector<BoardEntry>> PgStorage::topScores(Board board, int limit) {
    return boardEntries(pool_, "top_scores", board, limit);
}

Result<std::optional<std::int64_t>> PgStorage::bestScore(std::int64_t accountId, Board board) {
    return pool_.run<std::optional<std::int64_t>>([&](pqxx::connection& c) -> Result<std::optional<std::int64_t>> {
        pqxx::nontransaction tx(c);
        const pqxx::result rows = tx.exec_prepared("best_score", accountId, boardNumber(board));
        // No row means no score on this board, which stays distinct from a stored score of 0.
        if (rows.empty()) return std::optional<std::int64_t>{};
        return std::optional<std::int64_t>{rows[0][0].as<std::int64_t>()};
    });
}

// The statement inserts only if the account's best on the board equals this score, so raiseScore
// has to store the score first. With a best of 700, a run of 650 stores nothing and gives false. A
// newer run for the current best replaces the older record.
Result<bool> PgStorage::storeVerifiedRun(std::int64_t accountId, Board board, std::int64_t score,
                                         std::string_view record) {
    // libpq parameters are C strings: the bytes travel as hex and become BYTEA in the statement.
    return changesRows(pool_, "store_verified_run", accountId, boardNumber(board), score, hexText(record));
}

// Lists only players whose verified run matches their current best. Someone who raises a verified
// 700 to 800 is left out until a run for 800 is stored, rather than being listed with 700.
Result<std::vector<BoardEntry>> PgStorage::topVerifiedScores(Board board, int limit) {
    return boardEntries(pool_, "top_verified_scores", board, limit);
}

// The user name is matched without regard to case. As in the verified ranking, a record that no
// longer matches the player's best counts as absent.
Result<std::optional<std::string>> PgStorage::verifiedRun(Board board, std::string_view username) {
    if (holdsNul(username)) return std::optional<std::string>{};
    return pool_.run<std::optional<std::string>>([&](pqxx::connection& c) -> Result<std::optional<std::string>> {
        pqxx::nontransaction tx(c);
        const pqxx::result rows = tx.exec_prepared("verified_run", std::string(username), boardNumber(board));
        if (rows.empty()) return std::optional<std::string>{};
        return std::optional<std::string>{fromHex(rows[0][0].as<std::string>())};
    });
}

// False means that no link was stored, because the account is gone or its last link is too recent.
// Either return leaves the transaction uncommitted, which also frees the row lock.
Result<bool> PgStorage::storeResetLink(std::int64_t accountId, std::string_view tokenHash, std::int64_t nowMs,
                                       std::int64_t expiresAtMs, std::int64_t minIntervalMs) {
    return pool_.run<bool>([&](pqxx::connection& c) -> Result<bool> {
        pqxx::work tx(c);
        // Locked so that two instances cannot both find no recent link and both send a mail.
        if (tx.exec_prepared("lock_account", accountId).empty()) return false;
        // With nowMs 100000 and an interval of 60000, a link created at 40001 still blocks a new
        // one, while one created at 40000 does not.
        if (!tx.exec_prepared("recent_reset_link", accountId, nowMs - minIntervalMs).empty()) return false;
        // Storing a new link voids the older ones, so an account has at most one.
        tx.exec_prepared("drop_reset_links", accountId);
        tx.exec_prepared("insert_reset_link", std::string(tokenHash), accountId, nowMs, expiresAtMs);
        tx.commit();
        return true;
    });
}

// Only looks, so the link stays usable afterwards. It may expire or be used before the password
// arrives, so useResetLink tests it again.
Result<bool> PgStorage::resetLinkValid(std::string_view tokenHash, std::int64_t nowMs) {
    return pool_.run<bool>([&](pqxx::connection& c) -> Result<bool> {
        pqxx::nontransaction tx(c);
        return !tx.exec_prepared("reset_link_valid", std::string(tokenHash), nowMs).empty();
    });
}

Result<bool> PgStorage::useResetLink(std::string_view tokenHash, std::int64_t nowMs, const std::string& passwordHash) {
    return pool_.run<bool>([&](pqxx::connection& c) -> Result<bool> {
        pqxx::work tx(c);
        // Deleting the link is what claims it: of two uses at once, only one gets the row back.
        const pqxx::result link = tx.exec_prepared("use_reset_link", std::string(tokenHash), nowMs);
        // Unknown, expired and already used links all end here, with the password untouched.
        if (link.empty()) return false;
        const auto accountId = link[0][0].as<std::int64_t>();
        // From here on everything stands or falls with the commit: if a later statement fails, the
        // rollback restores the link and the old password stays.
        tx.exec_prepared("drop_reset_links", accountId);
        tx.exec_prepared("set_password", accountId, passwordHash);
        // Sessions opened under the old password end with it, so every device has to log in again.
        tx.exec_prepared("end_all_sessions", accountId);
        tx.commit();
        return true;
    });
}

Result<std::optional<FailureRecord>> PgStorage::failureRecord(std::string_view key, std::int64_t nowMs) {
    return pool_.run<std::optional<FailureRecord>>([&](pqxx::connection& c) -> Result<std::optional<FailureRecord>> {
        pqxx::nontransaction tx(c);
        const pqxx::result rows = tx.exec_prepared("failure_record", std::string(key), nowMs);
        // A record past its forget time gives the same answer as one that never existed, whether
        // or not it has been pruned yet.
        if (rows.empty()) return std::optional<FailureRecord>();
        return std::optional<FailureRecord>(FailureRecord{rows[0][0].as<int>(), rows[0][1].as<std::int64_t>()});
    });
}

// Counting happens inside one upsert, so failures reported at the same time by several instances
// are all counted. A record with 4 failures and forget_at_ms 9000 goes to 5 at nowMs 8000, but
// starts again at 1 at nowMs 9000. Both times are overwritten on each failure, so the forget time
// moves along.
Result<Done> PgStorage::addFailure(std::string_view key, std::int64_t nowMs, std::int64_t forgetAtMs) {
    return done(changesRows(pool_, "add_failure", std::string(key), nowMs, forgetAtMs));
}

Result<Done> PgStorage::clearFailures(std::string_view key) {
    return done(changesRows(pool_, "clear_failures", std::string(key)));
}

// Replaces the end time of an existing proof instead of adding to it, so the latest call decides.
Result<Done> PgStorage::markProven(std::string_view key, std::int64_t untilMs) {
    return done(changesRows(pool_, "mark_proven", std::string(key), untilMs));
}

Result<bool> PgStorage::isProven(std::string_view key, std::int64_t nowMs) {
    return pool_.run<bool>([&](pqxx::connection& c) -> Result<bool> {
        pqxx::nontransaction tx(c);
        // A proof no longer counts at the exact millisecond of until_ms.
        return !tx.exec_prepared("is_proven", std::string(key), nowMs).empty();
    });
}

// Deletes just the rows that failure_record and is_proven already ignore at the same nowMs, so
// pruning frees space without changing an answer. The limits here (<=) and in those reads (>) have
// to stay exact opposites.
Result<Done> PgStorage::pruneCounters(std::int64_t nowMs) {
    return pool_.run<Done>([&](pqxx::connection& c) -> Result<Done> {
        pqxx::work tx(c);
        tx.exec_prepared("prune_failures", nowMs);
        tx.exec_prepared("prune_proofs", nowMs);
        tx.commit();
        return Done{};
    });
}

} // namespace quorzy::backend
