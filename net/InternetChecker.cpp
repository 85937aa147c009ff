/*
 * Answers whether the backend can be reached by fetching its leaderboard URL and reporting the
 * outcome to a callback. The work sits in a free coroutine that is handed all it needs, so a
 * running check does not touch the component.
 */
#include "net/InternetChecker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/platform/WebClient.h"
#include "net/Endpoints.h"

namespace quorzy {

namespace {

// The URL and callback are taken by value because the coroutine outlives the call that starts it;
// references to them could dangle after the first wait.
engine::Sequence probe(engine::Engine& engine, std::string url, std::function<void(bool)> callback) {
    engine::HttpRequest get;
    get.url = std::move(url);
    engine::PlatformRequest request(engine.web(), std::move(get));
    co_await engine::until([&request] { return request.done(); });
    const bool connected = request.reply().outcome == engine::RequestOutcome::Success;
    if (!connected) engine.log().line("Not connected to the internet.");
    if (callback) callback(connected);
}

} // namespace

std::string InternetChecker::HighScore_URL() { return net::endpointsFor(serverURL).HighScore_URL; }

void InternetChecker::onCreate() { instance = this; }

void InternetChecker::onDestroy() { engine::releaseInstance(instance, *this); }

engine::Sequence InternetChecker::CheckInternetConnection(std::function<void(bool)> callback) {
    return probe(engine(), HighScore_URL(), std::move(callback));
}

} // namespace quorzy
