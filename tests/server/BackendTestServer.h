#pragma once
// Test helpers: a temporary folder, a real quorzy-backend running in-process on a free loopback port with a
// clock the test can move, and a small JSON client for it.

#include "server/backend/BackendServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
    explicit TestClient(int port) : port_(port) {}
    HttpResult get(const std::string& path, const std::string& token = "") const;
    HttpResult post(const std::string& path, const std::string& body, const std::string& token = "",
                    const std::string& contentType = "application/json") const;
    HttpResult post(const std::string& path, const nlohmann::json& body, const std::string& token = "") const {
        return post(path, body.dump(), token);
    }

    // Registers and logs in; returns the session token (fails the test when either step fails).
    std::string signUp(const std::string& email, const std::string& username, const std::string& password = "secret-123") const;
    HttpResult login(const std::string& email, const std::string& password = "secret-123") const;

private:
    int port_;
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

} // namespace quorzy::backend::test
