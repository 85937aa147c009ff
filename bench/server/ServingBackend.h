#pragma once
// The backend serving in this process on a thread of its own, for the load tests; stopped when it goes.
#include "server/backend/BackendServer.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace bench_backend {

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
