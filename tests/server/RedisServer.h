#pragma once
// A private Redis server for one test on a free loopback port, keeping nothing on disk.

#include "tests/server/BackendTestServer.h"

#include <string>
#include <sys/types.h>

namespace quorzy::backend::test {

class RedisServer {
public:
    // Empty when redis-server is installed; otherwise what is missing, for the skip message.
    static std::string missingReason();

    RedisServer(); // throws std::runtime_error when the server does not answer
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    int port() const { return port_; }
    // Ends and starts the server on the same port; it comes back empty, as after a crash.
    void stop();
    void start();
    // Runs one command, such as FLUSHALL; returns the reply as text.
    std::string command(const std::string& text) const;

private:
    TempDir dir_;
    int port_;
    pid_t pid_ = 0;
};

} // namespace quorzy::backend::test
