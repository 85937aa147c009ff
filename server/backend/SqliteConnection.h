#pragma once
// A thin RAII layer over one SQLite connection: cached prepared statements with bound parameters (SQL text is
// never built from input) and IMMEDIATE transactions that roll back unless committed.

#include "server/backend/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace quorzy::backend {

// A prepared statement borrowed from its connection's cache; reset for the next use when it goes out of scope.
class Statement {
public:
    Statement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in the SQL text.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bindBlob(int index, std::string_view bytes);

    // true: a row is ready to read; false: the statement has finished.
    Result<bool> step();
    // Runs a statement that returns no rows.
    Result<Done> run();
    // Number of rows the last run changed.
    int changes() const;

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;

private:
    sqlite3_stmt* statement_;
    sqlite3* db_;
    int bindError_ = 0;
};

class SqliteConnection {
public:
    enum class Sync { Normal, Full };

    static Result<std::unique_ptr<SqliteConnection>> open(const std::filesystem::path& file, Sync sync);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements of fixed SQL text.
    Result<Done> exec(const char* sql);
    // The SQL text must be a string literal: its address keys the statement cache.
    Result<Statement> prepare(const char* sql);

    std::string lastError() const;

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// BEGIN IMMEDIATE takes the write lock up front, so two writers never deadlock upgrading from a read.
class Transaction {
public:
    static Result<Transaction> begin(SqliteConnection& connection);
    Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Result<Done> commit();

private:
    explicit Transaction(SqliteConnection& connection) : connection_(&connection) {}
    SqliteConnection* connection_;
};

} // namespace quorzy::backend
