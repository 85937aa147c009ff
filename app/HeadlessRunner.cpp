#include "app/Dump.h"
#include "app/Runners.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"

#include <cstdio>
#include <fstream>

namespace quorzy::app {

namespace {
constexpr double kDefaultSeconds = 10;

bool writeJson(const std::filesystem::path& file, const nlohmann::json& json) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << json.dump(1) << "\n";
    return static_cast<bool>(out);
}
} // namespace

int runHeadless(const Options& options) {
    auto loaded = loadScript(options);
    if (!loaded) {
        std::fprintf(stderr, "quorzy: %s\n", loaded.error().c_str());
        return 2;
    }
    std::optional<engine::InputScript>& script = *loaded;

    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine(engineConfig(options, options.width, options.height, 96), render, audio);
    // A fixed wall clock (noon of the given day, or of today) keeps the run the same for the same seed and script.
    const engine::CalendarDate day = options.date.value_or(engine::localDate(engine::SystemWallClock().now()));
    engine.setWallClock(std::make_unique<engine::FixedWallClock>(engine::localTime(day)));
    engine::LoggingUrlOpener links(engine.log());
    engine.app().setLinkOpener([&links](const std::string& url) { links.open(url); });
    if (auto started = startGame(engine, options); !started) {
        std::fprintf(stderr, "quorzy: %s\n", started.error().c_str());
        return 2;
    }

    const double frameTime = 1.0 / options.fps;
    const long long frames = frameLimit(options).value_or(static_cast<long long>(kDefaultSeconds * options.fps));
    nlohmann::json snapshots = nlohmann::json::array();
    double nextSnapshot = options.dumpEvery.value_or(0);
    for (long long i = 0; i < frames && !engine.app().quitRequested(); ++i) {
        const double start = static_cast<double>(i) * frameTime;
        const engine::InputFrame input = script ? script->next(start, frameTime, engine.screen()) : engine::InputFrame{};
        engine.runFrame(input, frameTime);
        if (options.dumpEvery && engine.time().time + 1e-9 >= nextSnapshot) {
            snapshots.push_back(snapshot(engine));
            nextSnapshot += *options.dumpEvery;
        }
    }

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
