#pragma once
// Run records made in-process for the benchmarks: a quiet headless engine with every scene, and five
// minutes of the level recorded as a verifier would receive it (or as long a run as asked for).
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "game/ZerazuScript.h"
#include "replay/RunRecorder.h"
#include "scenes/SceneTable.h"

#include <optional>
#include <string>
#include <vector>

namespace bench_runs {

inline constexpr double kFrameTime = 1.0 / 60;
inline constexpr int kFiveMinutes = 300 * 60;

// A headless engine with every scene, its saved values in memory and its log quiet.
struct QuietEngine {
    QuietEngine() : engine(config(), render, audio) { quorzy::scenes::registerAll(engine.scenes()); }
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.echoLog = false;
        return c;
    }
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine;
};

inline std::vector<int> levels() {
    std::vector<int> out;
    for (const auto& level : quorzy::scenes::kSinglePlayerLevels) out.push_back(level.buildIndex);
    return out;
}

// `frames` of MEGA mode with a tap every 0.45 s, recorded under `build`. Invincible, hits and deaths are
// only logged, so the level is flown all the way; otherwise the avatar dies early and the rest is the
// game-over panel.
inline quorzy::replay::RunRecord megaRecord(int frames, const std::string& build, bool invincible) {
    QuietEngine quiet;
    quorzy::ZerazuScript::invincible = invincible;
    quiet.engine.prefs().setString("mode", "megamode");
    std::optional<quorzy::replay::RunRecord> record;
    quorzy::replay::RunRecorder recorder(quiet.engine, {.build = build, .window = false, .levels = levels()},
                                         [&record](quorzy::replay::RunRecord r) { record = std::move(r); });
    quiet.engine.scenes().loadNow(quorzy::scenes::kLevel.name);
    auto taps = engine::InputScript::parse("every 0.45 tap from 1\n");
    for (int i = 0; i < frames; ++i)
        recorder.runFrame(taps->next(i * kFrameTime, kFrameTime, quiet.engine.screen()), kFrameTime);
    recorder.finish();
    quorzy::ZerazuScript::invincible = false;
    return std::move(*record);
}

inline quorzy::replay::RunRecord fiveMinutesOfMega(const std::string& build, bool invincible) {
    return megaRecord(kFiveMinutes, build, invincible);
}

} // namespace bench_runs
