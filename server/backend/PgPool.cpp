#include "server/backend/PgPool.h"

#include <string_view>

namespace quorzy::backend {

namespace {

// SQLSTATE classes that say the server, not the statement, is at fault: connection exceptions (08),
// insufficient resources (53), operator intervention such as a shutdown (57).
bool serverSideState(const std::string& state) {
    return state.starts_with("08") || state.starts_with("53") || state.starts_with("57");
}

} // namespace

PgPool::PgPool(std::string url, int size, Preparer prepare)
    : url_(std::move(url)), prepare_(std::move(prepare)), free_(size) {}

Result<PgPool::Lease> PgPool::acquire() {
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return free_ > 0; });
        --free_;
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            if (connection->is_open()) return Lease{std::move(connection), true};
        }
    }
    // Connecting happens outside the lock, so one slow connect never holds the whole pool up.
    try {
        auto connection = std::make_unique<pqxx::connection>(url_);
        prepare_(*connection);
        return Lease{std::move(connection), false};
    } catch (const std::exception& e) {
        release(nullptr);
        Error error = describe(e);
        error.unavailable = true;
        return error;
    }
}

void PgPool::release(std::unique_ptr<pqxx::connection> connection) {
    {
        std::lock_guard lock(mutex_);
        ++free_;
        if (connection) idle_.push_back(std::move(connection));
    }
    available_.notify_one();
}

Error PgPool::describe(const std::exception& e) {
    if (dynamic_cast<const pqxx::broken_connection*>(&e) || dynamic_cast<const pqxx::in_doubt_error*>(&e))
        return Error{std::string("the database connection is lost: ") + e.what(), true};
    if (const auto* sql = dynamic_cast<const pqxx::sql_error*>(&e); sql && serverSideState(sql->sqlstate()))
        return Error{std::string("the database is not serving: ") + e.what(), true};
    return Error{std::string("database statement failed: ") + e.what()};
}

} // namespace quorzy::backend
