#pragma once
// A headless engine with the desktop web client installed, a host component for requests, and a frame
// loop that runs until a condition holds (or a generous guard against hangs runs out).
#include "engine/backend/curl/CurlWebClient.h"
#include "engine/core/Object.h"
#include "tests/support/EngineFixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace net_test {

struct Host : engine::Component {};

class NetEngine {
public:
    explicit NetEngine(engine::CurlWebSettings settings = {}, std::filesystem::path dataDir = {})
        : engine_(std::move(dataDir)) {
        auto client = std::make_unique<engine::CurlWebClient>(std::move(settings));
        web_ = client.get();
        engine_->setWeb(std::move(client));
        host_ = &engine_.world().create("host").addComponent<Host>();
        engine_.world().wakePending();
    }

    testing_support::HeadlessEngine& headless() { return engine_; }
    engine::Engine& operator*() { return *engine_; }
    engine::Engine* operator->() { return &*engine_; }
    Host& host() { return *host_; }
    engine::CurlWebClient& web() { return *web_; }

    // Runs frames until `done` holds; returns false when the guard ran out first.
    bool runUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            engine_.frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Runs frames until no request is in flight, then one more so completions are delivered.
    bool settle() {
        const bool idle = runUntil([this] { return web_->inFlight() == 0; });
        engine_.frame();
        return idle;
    }

private:
    testing_support::HeadlessEngine engine_;
    Host* host_ = nullptr;
    engine::CurlWebClient* web_ = nullptr;
};

} // namespace net_test
