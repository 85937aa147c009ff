#pragma once
// A private PostgreSQL server for one test: initdb into a temporary folder, started with pg_ctl on a free
// loopback port and stopped at the end. PostgreSQL refuses to run as root, so a test run as root runs the
// server as the unprivileged user "nobody".

#include "tests/server/BackendTestServer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorzy::backend::test {

class PostgresServer {
public:
    // Empty when this machine has the server programs; otherwise what is missing, for the skip message.
    static std::string missingReason();

    // Creates the cluster and starts it; throws std::runtime_error with the server's log when it cannot.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new, empty database on this server, as a postgresql:// URL.
    std::string createDatabase();
    int port() const { return port_; }

    // Stops and starts the server on the same port and data: the database going away and coming back.
    void stop();
    void start();

private:
    void run(std::vector<std::string> args) const;
    std::string urlOf(const std::string& database) const;

    TempDir dir_;
    std::filesystem::path home_; // owned by the server's user: cluster, socket and log
    int port_;
    bool running_ = false;
    int databases_ = 0;
};

} // namespace quorzy::backend::test
