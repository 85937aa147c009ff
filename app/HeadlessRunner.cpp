#include "app/Dump.h"
#include "app/RecordUploads.h"
#include "app/Runners.h"
#include "app/Session.h"
#include "app/SoloGhost.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/net/NetworkRunner.h"
#include "engine/platform/Application.h"
#include "engine/platform/FixedLatencyWebClient.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace quorzy::app {

namespace {
constexpr double kDefaultSeconds = 10;
// Game seconds from a backend request to its reply, unless --reply-latency says otherwise: about what
// a player on a good connection sees.
constexpr double kDefaultReplyLatency = 0.2;

// While a session runner exists, frames keep pace with real time: the other peers and the room server
// run on it, so a run that raced ahead would see them freeze.
class SessionPacer {
public:
    void afterFrame(engine::Engine& engine, double frameTime) {
        using Clock = std::chrono::steady_clock;
        if (!engine.world().findComponent<net::NetworkRunner>()) {
            pacing_ = false;
            return;
        }
        if (!pacing_) {
            pacing_ = true;
            next_ = Clock::now();
        }
        next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime));
        std::this_thread::sleep_until(next_);
    }

private:
    bool pacing_ = false;
    std::chrono::steady_clock::time_point next_;
};
} // namespace

int runHeadless(const Options& options) {
    if (options.replay) return replayHeadless(options);
    auto loaded = loadScript(options);
    if (!loaded) {
        std::fprintf(stderr, "quorzy: %s\n", loaded.error().c_str());
        return 2;
    }
    std::optional<engine::InputScript>& script = *loaded;

    engine::HeadlessRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine(engineConfig(options, options.width, options.height, 96), render, audio);
    // A fixed wall clock (noon of the given day, or of today) keeps the run the same for the same seed and script.
    const engine::CalendarDate day = options.date.value_or(engine::localDate(engine::SystemWallClock().now()));
    engine.setWallClock(std::make_unique<engine::FixedWallClock>(engine::localTime(day)));
    engine::LoggingUrlOpener links(engine.log());
    engine.app().setLinkOpener([&links](const std::string& url) { links.open(url); });
    // Replies come at a fixed game time after their requests, so a run against a live backend repeats.
    auto curl = desktopWebClient();
    const std::chrono::milliseconds timeout(curl->settings().totalTimeoutMs);
    auto paced = std::make_unique<engine::FixedLatencyWebClient>(
        std::move(curl), [&engine] { return engine.time().unscaledTime; },
        options.replyLatency.value_or(kDefaultReplyLatency), timeout);
    const engine::FixedLatencyWebClient& web = *paced;
    const auto recorder = attemptRecorder(engine, options, false);
    const RecordUploads uploads(*recorder);
    if (auto started = startGame(engine, options, std::move(paced)); !started) {
        std::fprintf(stderr, "quorzy: %s\n", started.error().c_str());
        return 2;
    }
    SoloGhost ghost(engine, *recorder, runsDirectory(options));

    const double frameTime = 1.0 / options.fps;
    const long long frames = frameLimit(options).value_or(static_cast<long long>(kDefaultSeconds * options.fps));
    nlohmann::json snapshots = nlohmann::json::array();
    double nextSnapshot = options.dumpEvery.value_or(0);
    // After the last frame, replies still on their way are let in (no more input), so the dump holds
    // what they did; a chain of follow-up requests is cut off after one time-out of game time.
    const long long drainFrames = static_cast<long long>(std::ceil(timeout.count() / 1000.0 * options.fps));
    SessionPacer pacer;
    ResumeGesture resume;
    for (long long i = 0; !engine.app().quitRequested(); ++i) {
        if (i >= frames && (web.pending() == 0 || i >= frames + drainFrames)) break;
        const double start = static_cast<double>(i) * frameTime;
        const engine::InputFrame input =
            script && i < frames ? script->next(start, frameTime, engine.screen()) : engine::InputFrame{};
        if (input.focus) engine.setFocus(*input.focus);
        // A paused attempt holds its ghost where it is.
        if (!engine.paused()) ghost.beforeFrame(frameTime);
        runGameFrame(engine, *recorder, resume, input, frameTime);
        pacer.afterFrame(engine, frameTime);
        if (options.dumpEvery && engine.time().time + 1e-9 >= nextSnapshot) {
            snapshots.push_back(snapshot(engine));
            nextSnapshot += *options.dumpEvery;
        }
    }

    recorder->finish();
    int code = 0;
    if (options.dump) {
        nlohmann::json out = snapshot(engine);
        if (options.dumpEvery) {
            snapshots.push_back(std::move(out));
            out = std::move(snapshots);
        }
        if (!writeJson(*options.dump, out)) {
            std::fprintf(stderr, "quorzy: cannot write the dump to %s\n", options.dump->c_str());
            code = 1;
        }
    }
    engine.shutdown();
    return code;
}

} // namespace quorzy::app
