#pragma once
// Test helpers: a temporary folder, a real quorzy-backend running in-process on a free loopback port with a
// clock the test can move, the real binary as a child process, and a small JSON client for either.

#include "server/backend/BackendServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace quorzy::backend::test {

// A mkdtemp folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct HttpResult {
    int status = 0; // 0: no answer
    std::string body;
    nlohmann::json json; // null when the body is not JSON
    httplib::Headers headers;
};

// Talks to a server on 127.0.0.1:port.
class TestClient {
public:
    // `from`: the loopback address the client connects from (any of 127.0.0.0/8), as another player would.
    explicit TestClient(int port, std::string from = "") : port_(port), from_(std::move(from)) {}
    HttpResult get(const std::string& path, const std::string& token = "") const;
    HttpResult post(const std::string& path, const std::string& body, const std::string& token = "",
                    const std::string& contentType = "application/json") const;
    HttpResult post(const std::string& path, const nlohmann::json& body, const std::string& token = "") const {
        return post(path, body.dump(), token);
    }

    // Registers and logs in; returns the session token (fails the test when either step fails).
    std::string signUp(const std::string& email, const std::string& username,
                       const std::string& password = "secret-123") const;
    HttpResult login(const std::string& email, const std::string& password = "secret-123") const;

private:
    std::unique_ptr<httplib::Client> connect() const;

    int port_;
    std::string from_;
};

// Cheap Argon2id so the suite stays fast and sign-ups without a throttle; every other setting is the
// production default.
Config testConfig(const std::filesystem::path& dataDir);

class TestBackend {
public:
    explicit TestBackend(const std::function<void(Config&)>& adjust = {});
    ~TestBackend();

    int port() const { return server_->port(); }
    TestClient client() const { return TestClient(port()); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    void advanceClock(std::int64_t ms) { nowMs_ += ms; }
    void flushMail() { server_->flushMail(); }

private:
    TempDir dir_;
    std::atomic<std::int64_t> nowMs_;
    std::unique_ptr<BackendServer> server_;
    std::thread thread_;
};

// quorzy-backend started as a child on a free loopback port; killed with SIGKILL if still running at the end.
// Its standard output and error go to `logFile`.
class BackendProcess {
public:
    BackendProcess(const std::filesystem::path& dataDir, std::vector<std::string> extraArgs,
                   const std::filesystem::path& logFile = "/dev/null");
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    TestClient client() const { return TestClient(port_); }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The most memory the process has held so far (VmHWM), in bytes.
    std::int64_t peakMemoryBytes() const;
    // Sends the signal and returns the exit status (or the killing signal, negated).
    int signalAndWait(int signal);

private:
    int port_;
    pid_t pid_ = 0;
};

// Cheap Argon2id for the child process.
extern const std::vector<std::string> kCheapHashing;

} // namespace quorzy::backend::test
