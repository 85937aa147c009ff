#pragma once
// The backend serving in this process on a thread of its own, for the load tests; stopped when it goes.
#include "server/backend/BackendServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace bench_backend {

// A backend on any free port with its data under `dir`, whose sign-ups are cheap and never slowed down:
// logins are not what the load tests measure.
inline quorzy::backend::Config loadTestConfig(const std::filesystem::path& dir) {
    quorzy::backend::Config config;
    config.listenPort = 0;
    config.dataDir = dir / "data";
    config.latestVersion = "1.0.0";
    config.argon2Passes = 1;
    config.argon2MemoryKiB = 64;
    config.registrationBackoff.freeFailures = 1'000'000;
    return config;
}

class ServingBackend {
public:
    // Null, with the reason on stderr, when the server can't start.
    static std::unique_ptr<ServingBackend> start(quorzy::backend::Config config) {
        auto server = quorzy::backend::BackendServer::create(std::move(config));
        if (!server) {
            std::fprintf(stderr, "%s\n", server.error().message.c_str());
            return nullptr;
        }
        return std::unique_ptr<ServingBackend>(new ServingBackend(std::move(*server)));
    }
    ~ServingBackend() { stop(); }

    quorzy::backend::BackendServer& server() { return *server_; }
    int port() const { return server_->port(); }
    // Returns once the server has finished its requests in flight.
    void stop() {
        if (!serving_.joinable()) return;
        server_->stop();
        serving_.join();
    }

private:
    explicit ServingBackend(std::unique_ptr<quorzy::backend::BackendServer> server) : server_(std::move(server)) {
        serving_ = std::thread([this] { (void)server_->serve(); });
        while (!server_->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<quorzy::backend::BackendServer> server_;
    std::thread serving_;
};

} // namespace bench_backend
