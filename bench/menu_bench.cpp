// The main menu: one headless frame with every panel of the menu shown at once, and a cold start of the
// real quorzy binary to its first presented menu frame (run under a display, e.g. xvfb-run).
#include "app/Options.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "menu/MainMenuScript.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Every panel shown: the most the menu ever draws in one frame.
void BM_MenuFrameWithEveryPanel(benchmark::State& state) {
    quorzy::app::Options options;
    options.headless = true;
    options.scene.emplace(1, '0');
    options.serverUrl.emplace("http://127.0.0.1:9/"); // nothing answers: no reply arrives mid-measurement
    engine::EngineConfig config = quorzy::app::engineConfig(options, 1280, 720, 96);
    config.dataDir.clear();
    config.echoLog = false;
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine(config, render, audio);
    quorzy::app::startGame(engine, options);
    engine.runFrame({}, 1.0 / 60);
    for (engine::Object* panel : quorzy::MainMenuScript::Instance->panels.objects) panel->setActive(true);
    engine::InputFrame input;
    input.pointerPosition = {640, 360};
    for (auto _ : state) engine.runFrame(input, 1.0 / 60);
    state.counters["draw_commands"] = static_cast<double>(engine.renderer().list().commands.size());
}
BENCHMARK(BM_MenuFrameWithEveryPanel)->Unit(benchmark::kMicrosecond);

// From starting the process to the end of its first presented frame and its exit.
void BM_ColdStartToFirstMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = testing_support::spawnProcess(
            {QUORZY_BINARY, "--frames", "1", "--server-url", "http://127.0.0.1:9/"}, "/dev/null");
        const int status = pid > 0 ? testing_support::waitForExit(pid) : -1;
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("quorzy did not start (is there a display?)");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ColdStartToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
