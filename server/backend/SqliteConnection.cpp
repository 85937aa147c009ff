#include "server/backend/SqliteConnection.h"

#include <sqlite3.h>

namespace quorzy::backend {

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_), db_(other.db_), bindError_(other.bindError_) {
    other.statement_ = nullptr;
}

Statement::~Statement() {
    if (!statement_) return;
    // The sqlite3_stmt stays in the cache, so it is reset rather than finalized; without the reset
    // a half-read SELECT would keep its read snapshot open.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(statement_, index, value);
    // The first failure is kept and step() reports it, which lets callers chain binds without
    // checking each one.
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before step() runs.
    const int rc = sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    const int rc = sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = rc;
    return *this;
}

Result<bool> Statement::step() {
    if (bindError_ != SQLITE_OK) return Error{std::string("binding a parameter failed: ") + sqlite3_errstr(bindError_)};
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Error{std::string("database step failed: ") + sqlite3_errmsg(db_)};
}

Result<Done> Statement::run() {
    auto stepped = step();
    if (!stepped) return stepped.error();
    return Done{};
}

int Statement::changes() const { return sqlite3_changes(db_); }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::text(int column) const {
    // The text call comes before the byte count because it may convert the value and change its
    // length; SQL NULL reads as an empty string.
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), sqlite3_column_bytes(statement_, column))
                 : std::string();
}

std::string Statement::blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

Result<std::unique_ptr<SqliteConnection>> SqliteConnection::open(const std::filesystem::path& file, Sync sync) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked: SQLite usually hands out a handle even when opening fails, and
    // the destructor must close it.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    if (rc != SQLITE_OK) return Error{"cannot open database " + file.string() + ": " + connection->lastError()};
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto setUp = connection->exec(sync == Sync::Full
                                      ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
                                      : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    if (!setUp) return setUp.error();
    return connection;
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses to close while statements are unfinalized, so the cached ones go
    // first.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

Result<Done> SqliteConnection::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : lastError();
        sqlite3_free(message);
        return Error{"database statement failed: " + text};
    }
    return Done{};
}

Result<Statement> SqliteConnection::prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            return Error{"preparing a statement failed: " + lastError()};
        it = statements_.emplace(sql, statement).first;
    }
    // Two live Statements from the same literal would share one sqlite3_stmt, cursor and bindings
    // alike, so the first must end before the text is prepared again.
    return Statement(it->second, db_);
}

std::string SqliteConnection::lastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

Result<Transaction> Transaction::begin(SqliteConnection& connection) {
    auto begun = connection.exec("BEGIN IMMEDIATE");
    if (!begun) return begun.error();
    return Transaction(connection);
}

Transaction::~Transaction() {
    if (connection_) (void)connection_->exec("ROLLBACK");
}

Result<Done> Transaction::commit() {
    auto committed = connection_->exec("COMMIT");
    // Cleared only on success: after a failed COMMIT the destructor still rolls back.
    if (committed) connection_ = nullptr;
    return committed;
}

} // namespace quorzy::backend
