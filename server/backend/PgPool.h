#pragma once
// A small pool of PostgreSQL connections, each with the server's prepared statements. A connection that
// breaks is dropped and a fresh one made at its next use, so the server recovers by itself when the
// database comes back. Database exceptions become error values here and nowhere else.

#include "server/backend/Result.h"

#include <pqxx/pqxx>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorzy::backend {

class PgPool {
public:
    // Prepares the server's statements on a fresh connection.
    using Preparer = std::function<void(pqxx::connection&)>;

    // `url` is a libpq connection URI; connections are made when first needed.
    PgPool(std::string url, int size, Preparer prepare);

    // Runs `work` on a leased connection. Exceptions become errors; a lost connection, or a database that
    // refuses connections, gives an error with `unavailable` set.
    template <class T> Result<T> run(const std::function<Result<T>(pqxx::connection&)>& work) {
        // An idle connection may have gone stale while the database restarted: that costs one more try on a
        // fresh connection, not a failed request.
        for (int attempt = 0;; ++attempt) {
            auto lease = acquire();
            if (!lease) return lease.error();
            std::optional<Error> failure;
            try {
                auto outcome = work(*lease->connection);
                release(std::move(lease->connection));
                return outcome;
            } catch (const pqxx::broken_connection& e) {
                release(nullptr);
                if (lease->reused && attempt == 0) continue;
                return describe(e);
            } catch (const std::exception& e) {
                failure = describe(e);
            }
            // A failed statement may have left the connection unusable; only a healthy one goes back.
            release(failure->unavailable ? nullptr : std::move(lease->connection));
            return *failure;
        }
    }

private:
    struct Lease {
        std::unique_ptr<pqxx::connection> connection;
        bool reused; // it had served before; false for a connection made just now
    };

    Result<Lease> acquire();
    void release(std::unique_ptr<pqxx::connection> connection);
    static Error describe(const std::exception& e);

    const std::string url_;
    const Preparer prepare_;
    std::mutex mutex_;
    std::condition_variable available_;
    int free_;                                            // slots not leased: idle connections or empty
    std::vector<std::unique_ptr<pqxx::connection>> idle_; // open connections waiting for work
};

} // namespace quorzy::backend
