// The main menu: one headless frame with every panel of the menu shown at once, building a leaderboard
// from a reply, a frame with the leaderboard open and the ticker running, and a cold start of the real
// quorzy binary to its first presented menu frame (run under a display, e.g. xvfb-run).
#include "app/Options.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "menu/LeaderBoard.h"
#include "menu/MainMenuScript.h"
#include "menu/MenuPanel.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The main menu scene in a headless engine whose backend never answers, so no reply arrives mid-measurement.
struct HeadlessMenu {
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    std::unique_ptr<engine::Engine> engine;

    HeadlessMenu() {
        quorzy::app::Options options;
        options.headless = true;
        options.scene.emplace(1, '0');
        options.serverUrl.emplace("http://127.0.0.1:9/");
        engine::EngineConfig config = quorzy::app::engineConfig(options, 1280, 720, 96);
        config.dataDir.clear();
        config.echoLog = false;
        engine = std::make_unique<engine::Engine>(config, render, audio);
        quorzy::app::startGame(*engine, options);
        frame();
    }
    void frame(const engine::InputFrame& input = {}) { engine->runFrame(input, 1.0 / 60); }
};

// A Quorzy board reply of `count` entries; above a thousand they are short, to stay within the 4 MiB
// reply cap (a hundred thousand of them take 3.9 MB).
std::string quorzyReply(int count) {
    std::string reply = "[";
    for (int i = 0; i < count; ++i) {
        if (i) reply += ",";
        if (count > 1000)
            reply += R"({"name":"p","highest_score_quorzy":)" + std::to_string(i % 10) + "}";
        else
            reply += R"({"name":"Pilot )" + std::to_string(i) + R"(","username":"pilot)" + std::to_string(i) +
                     R"(","highest_score_quorzy":)" + std::to_string(1'000'000 - i) + "}";
    }
    return reply + "]";
}

// Every panel shown: the most the menu ever draws in one frame.
void BM_MenuFrameWithEveryPanel(benchmark::State& state) {
    HeadlessMenu menu;
    for (engine::Object* panel : quorzy::MainMenuScript::Instance->panels.objects) panel->setActive(true);
    engine::InputFrame input;
    input.pointerPosition = {640, 360};
    for (auto _ : state) menu.frame(input);
    state.counters["draw_commands"] = static_cast<double>(menu.engine->renderer().list().commands.size());
}
BENCHMARK(BM_MenuFrameWithEveryPanel)->Unit(benchmark::kMicrosecond);

// Reading a reply and building its rows (the argument: entries in the reply; a board shows a hundred at
// most). The rows replaced are removed in a frame outside the measurement.
void BM_BuildQuorzyBoard(benchmark::State& state) {
    HeadlessMenu menu;
    const std::string reply = quorzyReply(static_cast<int>(state.range(0)));
    quorzy::LeaderBoard& board = *quorzy::LeaderBoard::Instance;
    for (auto _ : state) {
        board.fillBoard(quorzy::BoardKind::Quorzy, reply);
        state.PauseTiming();
        menu.frame();
        state.ResumeTiming();
    }
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_BuildQuorzyBoard)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The leaderboard panel open on full boards (a hundred Quorzy rows, ten MEGA rows) and the ticker running.
void BM_MenuFrameWithLeaderBoardAndTicker(benchmark::State& state) {
    HeadlessMenu menu;
    quorzy::MainMenuScript& script = *quorzy::MainMenuScript::Instance;
    quorzy::LeaderBoard& board = *quorzy::LeaderBoard::Instance;
    script.ticker->setActive(true);
    script.setPanel(quorzy::MenuPanelId::leaderBoardPanel, true);
    menu.frame();
    board.fillBoard(quorzy::BoardKind::Quorzy, quorzyReply(100));
    board.fillBoard(quorzy::BoardKind::Mega, quorzyReply(10));
    menu.frame();
    for (auto _ : state) menu.frame();
    state.counters["draw_commands"] = static_cast<double>(menu.engine->renderer().list().commands.size());
}
BENCHMARK(BM_MenuFrameWithLeaderBoardAndTicker)->Unit(benchmark::kMicrosecond);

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
