// Bloom and motion blur together at 1280x720, on each renderer, against the same frames with the effects
// off: two consecutive frames of the level, drawn in turn into a real window (run under a display, for
// example Xvfb with a 1280x720 screen or larger). Without a GPU the accelerated renderer's GL driver draws
// on the CPU too.
#include "app/Session.h"
#include "bench/FrameStats.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "scenes/SceneTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Two frames of the level two seconds in, with both effects on (as the scene's volume sets them).
std::array<engine::RenderList, 2> levelFrames() {
    engine::EngineConfig config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    config.echoLog = false;
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine(config, render, audio);
    engine.prefs().setInt("bloomtoggle", 0);
    engine.prefs().setInt("motiontoggle", 0);
    quorzy::scenes::registerAll(engine.scenes());
    engine.scenes().load(std::string(quorzy::scenes::kLevel.name));
    engine.scenes().applyPending();
    for (int i = 0; i < 120; ++i) engine.runFrame({}, 1.0 / 60);
    std::array<engine::RenderList, 2> frames;
    for (engine::RenderList& frame : frames) {
        engine.runFrame({}, 1.0 / 60);
        frame = engine.renderer().list();
    }
    return frames;
}

void postEffects(benchmark::State& state, bool accelerated, bool effects) {
    std::array<engine::RenderList, 2> frames = levelFrames();
    if (!frames[0].effects.bloom || !frames[0].effects.motionBlur) {
        state.SkipWithError("the level's frames carry no bloom and motion blur");
        return;
    }
    if (!effects)
        for (engine::RenderList& frame : frames) frame.effects = {};
    engine::Log log;
    engine::WindowConfig config;
    config.placement.width = kWidth;
    config.placement.height = kHeight;
    config.assetDir = quorzy::app::assetDirectory();
    config.cacheDir = quorzy::app::cacheDirectory();
    config.accelerated = accelerated;
    setenv("SDL_RENDER_VSYNC", "0", 1); // frames as fast as they are drawn, not paced by the display
    auto window = engine::SdlWindow::open(config, log);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    if ((*window)->accelerated() != accelerated) {
        state.SkipWithError("no accelerated renderer on this display");
        return;
    }
    // Rasterise the sprites and fill the trail before measuring.
    for (int i = 0; i < 30; ++i) (*window)->present(frames[i % 2]);
    bench::FrameStats times;
    int i = 0;
    for (auto _ : state) times.time([&] { (*window)->present(frames[i++ % 2]); });
    const engine::Screen screen = (*window)->screen();
    state.counters["width"] = screen.width;
    state.counters["height"] = screen.height;
    times.report(state);
}

void BM_SoftwareEffectsOff(benchmark::State& state) { postEffects(state, false, false); }
void BM_SoftwareEffectsOn(benchmark::State& state) { postEffects(state, false, true); }
void BM_AcceleratedEffectsOff(benchmark::State& state) { postEffects(state, true, false); }
void BM_AcceleratedEffectsOn(benchmark::State& state) { postEffects(state, true, true); }
BENCHMARK(BM_SoftwareEffectsOff)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_SoftwareEffectsOn)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_AcceleratedEffectsOff)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_AcceleratedEffectsOn)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
