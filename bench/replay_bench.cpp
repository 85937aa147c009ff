// Run records: what recording costs a frame, how large ten minutes of play make a record, how long
// decoding one takes, the CPU time of re-simulating five minutes of play headless, and what a ghost of a
// ten-minute best run costs: its start as the level loads, and each frame it flies.
#include "app/GhostRun.h"
#include "bench/RecordedRuns.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "game/ZerazuScript.h"
#include "replay/FrameStream.h"
#include "replay/RecordCodec.h"
#include "replay/RunPlayer.h"
#include "replay/RunRecorder.h"
#include "scenes/SceneTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kFrameTime = 1.0 / 60;
constexpr int kTenMinutes = 600 * 60;

// Ten minutes of the level as played: a tap every 0.45 s and a swipe now and then.
std::vector<engine::InputFrame> tenMinutesOfInput() {
    auto script = engine::InputScript::parse("every 0.45 tap from 1\nevery 0.5 tap from 200 until 230\n"
                                             "at 100 swipe left\nat 300 swipe right\nat 450 swipe left\n");
    const engine::Screen screen{1280, 720};
    std::vector<engine::InputFrame> frames;
    for (int i = 0; i < kTenMinutes; ++i) frames.push_back(script->next(i * kFrameTime, kFrameTime, screen));
    return frames;
}

quorzy::replay::RunRecord recordOf(const std::vector<engine::InputFrame>& input) {
    using quorzy::replay::RecordedPref;
    quorzy::replay::RunRecord r;
    r.start.build = "0.1.0";
    r.start.screenWidth = 1280;
    r.start.screenHeight = 720;
    r.start.screenDpi = 96;
    r.start.sceneIndex = 1;
    r.start.sceneName = "1-Level";
    // About what a player's saved state holds: the mode, the character, the settings and the missions.
    r.start.prefs.push_back({"mode", RecordedPref::Type::Text, 0, 0, "megamode"});
    r.start.prefs.push_back({"Character", RecordedPref::Type::Int, 1, 0, ""});
    for (const char* key : {"musictoggle", "soundtoggle", "bloomtoggle", "motiontoggle", "HighScore", "totalpeanuts"})
        r.start.prefs.push_back({key, RecordedPref::Type::Int, 0, 0, ""});
    for (int n = 0; n < 3; ++n)
        r.start.prefs.push_back(
            {"DailyMission" + std::to_string(n), RecordedPref::Type::Text, 0, 0,
             R"({"missionName":"Collect 50 peanuts","requiredActions":50,"currentProgress":0,"completed":false})"});
    quorzy::replay::FrameStreamWriter writer(r.frames);
    for (const auto& frame : input) writer.add(frame, kFrameTime, 1280, 720);
    r.outcome.frames = writer.frames();
    return r;
}

// The recorder's work in a frame: the frame's input and length into the stream.
void BM_RecordTenMinutes(benchmark::State& state) {
    const auto input = tenMinutesOfInput();
    std::vector<std::uint8_t> stream;
    for (auto _ : state) {
        stream.clear();
        quorzy::replay::FrameStreamWriter writer(stream);
        for (const auto& frame : input) writer.add(frame, kFrameTime, 1280, 720);
        benchmark::DoNotOptimize(stream.data());
    }
    // Printed as the time per frame (for example "15ns").
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(input.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["record_bytes"] = static_cast<double>(quorzy::replay::encodeRecord(recordOf(input)).size());
}
BENCHMARK(BM_RecordTenMinutes)->Unit(benchmark::kMillisecond);

// Checking a ten-minute record from its bytes: checksum, fields and every frame stream entry.
void BM_DecodeTenMinutes(benchmark::State& state) {
    const auto bytes = quorzy::replay::encodeRecord(recordOf(tenMinutesOfInput()));
    for (auto _ : state) {
        auto decoded = quorzy::replay::decodeRecord(bytes);
        benchmark::DoNotOptimize(decoded.ok());
    }
}
BENCHMARK(BM_DecodeTenMinutes)->Unit(benchmark::kMicrosecond);

// What a verifier does with an uploaded five-minute record: start the level as recorded, play every frame,
// compare the end. The CPU column is one core's time per record.
void BM_ReplayFiveMinutes(benchmark::State& state) {
    const quorzy::replay::RunRecord record = bench_runs::fiveMinutesOfMega("bench", true);
    for (auto _ : state) {
        bench_runs::QuietEngine quiet;
        quorzy::replay::RunPlayer player(quiet.engine, record, bench_runs::levels());
        if (!player.start()) state.SkipWithError("the record does not start");
        while (!player.done()) player.step();
        if (auto verdict = player.verdict(); !verdict) state.SkipWithError(verdict.error().c_str());
    }
    state.counters["score"] = record.outcome.score;
}
BENCHMARK(BM_ReplayFiveMinutes)->Unit(benchmark::kMillisecond);

// The ghost's cost as the level loads: its own engine and the record's level built.
void BM_GhostStartTenMinutes(benchmark::State& state) {
    const quorzy::replay::RunRecord record = bench_runs::megaRecord(kTenMinutes, "bench", true);
    for (auto _ : state) {
        auto run = quorzy::app::GhostRun::start(record);
        if (!run) state.SkipWithError(run.error().c_str());
        state.PauseTiming();
        run = engine::Error{"freed outside the timing"};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GhostStartTenMinutes)->Unit(benchmark::kMillisecond);

// The ghost's cost in each of the player's frames: its run's next frame played in its own engine, the
// game's process-wide values swapped in and out around it, and its avatar's pose read back; the last
// call finds the run over and frees its engine. The worst frame is the costliest of these calls.
void BM_GhostTenMinutes(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const quorzy::replay::RunRecord record = bench_runs::megaRecord(kTenMinutes, "bench", true);
    Clock::duration worst{};
    for (auto _ : state) {
        state.PauseTiming();
        auto run = quorzy::app::GhostRun::start(record);
        if (!run) state.SkipWithError(run.error().c_str());
        state.ResumeTiming();
        for (int i = 0; i <= kTenMinutes; ++i) {
            const Clock::time_point before = Clock::now();
            benchmark::DoNotOptimize((*run)->advanceTo((i + 1) * kFrameTime));
            worst = std::max(worst, Clock::now() - before);
        }
        state.PauseTiming();
        run = engine::Error{"freed outside the timing"};
        state.ResumeTiming();
    }
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(kTenMinutes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["worst_frame_us"] = std::chrono::duration<double, std::micro>(worst).count();
}
BENCHMARK(BM_GhostTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
