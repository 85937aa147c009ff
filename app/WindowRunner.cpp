/*
 * Runs the game in a real window, either as live play or as the playback of a run record. Setup
 * reads the input files, opens the window and sound, builds the engine on them, and then creates
 * either a player or a recorder with its uploads and ghost. The loop polls input, measures the
 * frame, merges in scripted input, and passes the frame to whichever of the two exists. Afterwards
 * the verdict or the recording is settled and the window's place is saved, all before the engine
 * shuts down.
 */
#include "app/RecordUploads.h"
#include "app/Runners.h"
#include "app/Session.h"
#include "app/SoloGhost.h"
#include "app/WindowMemory.h"
#include "engine/backend/desktop/SpawnUrlOpener.h"
#include "engine/backend/notify/DesktopNotifications.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/time/SteadyFrameTime.h"
#include "engine/time/Time.h"
#include "game/PlaySettings.h"
#include "game/ZerazuScript.h"
#include "names/SavedKeys.h"
#include "replay/RecordStore.h"
#include "replay/RunPlayer.h"
#include "scenes/SceneTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quorzy::app {

namespace {
// A longer stall (a dragged window, a debugger) is played as this much time, not more.
constexpr double kMaxFrameSeconds = 0.25;
// Frames are paced to this rate; the software renderer has no vsync to wait on.
constexpr double kFrameSeconds = 1.0 / 60;

// Adds scripted input on top of the player's, so a script can drive the real window too.
void merge(engine::InputFrame& into, engine::InputFrame scripted) {
    // The script's position is taken only on a frame where it presses or releases. On its other
    // frames the player's pointer stays where it is.
    if (scripted.pointerPressed || scripted.pointerReleased) {
        into.pointerPressed = into.pointerPressed || scripted.pointerPressed;
        into.pointerReleased = into.pointerReleased || scripted.pointerReleased;
        into.pointerPosition = scripted.pointerPosition;
    }
    into.pointerHeld = into.pointerHeld || scripted.pointerHeld;
    into.keysPressed.insert(into.keysPressed.end(), scripted.keysPressed.begin(), scripted.keysPressed.end());
    into.keysReleased.insert(into.keysReleased.end(), scripted.keysReleased.begin(), scripted.keysReleased.end());
    into.clickedButtons.insert(into.clickedButtons.end(), scripted.clickedButtons.begin(),
                               scripted.clickedButtons.end());
    into.typed.insert(into.typed.end(), scripted.typed.begin(), scripted.typed.end());
    if (scripted.focus) into.focus = scripted.focus;
}
} // namespace

int runWindow(const Options& options) {
    // The script and the record are read before the window opens, so a bad file ends with 2 and no
    // window appears.
    auto loaded = loadScript(options);
    if (!loaded) {
        std::fprintf(stderr, "quorzy: %s\n", loaded.error().c_str());
        return 2;
    }
    std::optional<engine::InputScript>& script = *loaded;
    std::optional<replay::RunRecord> record;
    if (options.replay) {
        auto read = replay::readRecordFile(*options.replay);
        if (!read) {
            std::fprintf(stderr, "quorzy: %s\n", read.error().c_str());
            return 2;
        }
        record = std::move(*read);
    }

    engine::Log bootLog;
    const std::filesystem::path dataDir = dataDirectory(options);
    engine::WindowConfig windowConfig;
    windowConfig.placement = loadWindowPlacement(dataDir, bootLog);
    // Later settings win: the remembered size, then --size, then a record's screen. --fullscreen
    // can only turn fullscreen on, while a replay always turns it off.
    if (options.sizeGiven) {
        windowConfig.placement.width = options.width;
        windowConfig.placement.height = options.height;
    }
    windowConfig.placement.fullscreen = windowConfig.placement.fullscreen || options.fullscreen;
    if (record) {
        // The replay's layout and pointer positions are the recorded screen's.
        windowConfig.placement.width = record->start.screenWidth;
        windowConfig.placement.height = record->start.screenHeight;
        windowConfig.placement.fullscreen = false;
    }
    windowConfig.assetDir = assetDirectory();
    windowConfig.cacheDir = cacheDirectory();
    windowConfig.accelerated = options.accelerated;
    auto window = engine::SdlWindow::open(windowConfig, bootLog);
    if (!window) {
        std::fprintf(stderr, "quorzy: cannot open a window: %s\n(try --headless)\n", window.error().c_str());
        return 1;
    }
    auto audio = engine::SdlAudio::open(windowConfig.assetDir, bootLog);
    const engine::Screen first = (*window)->screen();
    engine::EngineConfig config = engineConfig(options, first.width, first.height, first.dpi);
    if (record) config.dataDir.clear(); // saved values in memory: a replay changes nothing of the player's
    engine::Engine engine(config, **window, *audio);
    engine::SpawnUrlOpener links(engine.log());
    engine.app().setLinkOpener([&links](const std::string& url) { links.open(url); });
    engine.app().setKeyNamer(engine::SdlWindow::keyName);
    // Lines logged before the engine existed are carried over into its log.
    for (const std::string& line : bootLog.lines()) engine.log().line(line);
    // These are declared after the engine, so they are destroyed before it. The uploads and the
    // ghost refer to the recorder and are declared after it for the same reason: the sink that
    // captures the recorder is cleared while the recorder still exists.
    std::unique_ptr<replay::RunRecorder> recorder;
    std::optional<RecordUploads> uploads;
    std::optional<SoloGhost> ghost;
    std::optional<replay::RunPlayer> player;
    ResumeGesture resume;
    if (record) {
        scenes::registerAll(engine.scenes());
        player.emplace(engine, std::move(*record), singlePlayerLevels());
        if (auto started = player->start(); !started) {
            std::fprintf(stderr, "quorzy: %s\n", started.error().c_str());
            return 2;
        }
    } else {
        engine.setNotifications(std::make_unique<engine::DesktopNotifications>(
            engine::DesktopNotifications::Settings{.dataDir = dataDir, .runtimeDir = {}, .userTimers = true},
            engine.log()));
        // The recorder and the uploads are in place before startGame() loads the first scene, so
        // an attempt that begins there is recorded as well.
        recorder = attemptRecorder(engine, options, true);
        uploads.emplace(*recorder);
        if (auto started = startGame(engine, options); !started) {
            std::fprintf(stderr, "quorzy: %s\n", started.error().c_str());
            return 2;
        }
        ghost.emplace(engine, *recorder, runsDirectory(options));
    }

    const float dpi = engine.screen().dpi; // a --device choice stays for the whole run
    const std::optional<long long> frames = frameLimit(options);
    bool focused = true;
    engine::SystemClock clock;
    engine::SteadyFrameTime steady;
    double last = clock.now();
    double scriptTime = 0;
    int code = 0;
    // Ends on a quit request, at the frame limit or when the replay is done. The limit counts
    // turns of this loop, paused ones included: 120 frames with 30 of them paused leave 90 of
    // play.
    for (long long i = 0; !engine.app().quitRequested() && (!frames || i < *frames) && !(player && player->done());
         ++i) {
        std::optional<bool> focus;
        (*window)->setControllersEnabled(engine.prefs().getInt(keys::kControllerToggle) != 1);
        // The bound keys apply in play; in the menus every key keeps its meaning, and letters type.
        (*window)->setKeyBindings(ZerazuScript::instance ? play_settings::keyBindings(engine.prefs())
                                                         : engine::KeyBindings{});
        engine::InputFrame input = (*window)->poll(focus);
        const double now = clock.now();
        // The raw step is limited before it is smoothed: after a 2 s stall, 0.25 s goes in.
        const double dt = steady.next(std::clamp(now - last, 0.0, kMaxFrameSeconds));
        last = now;
        // The script keeps the runner's time, which goes on while the game is paused.
        if (script) merge(input, script->next(scriptTime, dt, engine.screen()));
        scriptTime += dt;
        // A focus change from the script wins over the one the window reported.
        if (input.focus) focus = input.focus;
        // `focused` follows changes only, and a replay ignores them, so there it stays true to the
        // end.
        if (focus && !player) engine.setFocus(focused = *focus);
        if (player) {
            // The recorded frame, its length and screen; only a close of the window is taken from the player.
            if (auto stepped = player->step(input.quitRequested); !stepped) {
                std::fprintf(stderr, "quorzy: %s\n", stepped.error().c_str());
                code = 2;
                break;
            }
        } else {
            const engine::Screen size = (*window)->screen();
            engine.screen().width = size.width;
            engine.screen().height = size.height;
            // Width and height follow the window on each frame, but the DPI is put back to the
            // starting value, or a --device choice would be lost.
            engine.screen().dpi = dpi;
            // Skipped while paused, so the ghost's clock stops with the player's. It runs before
            // the recorder's frame because the ghost must reach the same moment first.
            if (!engine.paused()) ghost->beforeFrame(dt);
            runGameFrame(engine, *recorder, resume, input, dt);
        }
        // Counted from just after the poll, so the work of the frame is part of it: 5 ms of work
        // leaves about 11.7 ms to sleep, and 20 ms leaves none.
        const double spare = kFrameSeconds - (clock.now() - now);
        if (spare > 0) std::this_thread::sleep_for(std::chrono::duration<double>(spare));
    }
    // Only a replay that reached its end is judged. One cut short by --frames keeps the code 0.
    if (player && player->done()) {
        if (auto verdict = player->verdict(); !verdict) {
            std::fprintf(stderr, "quorzy: %s\n", verdict.error().c_str());
            code = 3;
        }
    }
    if (recorder) recorder->finish();
    if (options.screenshot) {
        if (auto shot = (*window)->screenshot(*options.screenshot); !shot) {
            std::fprintf(stderr, "quorzy: screenshot failed: %s\n", shot.error().c_str());
            code = 1;
        }
    }
    // Closing the window takes the game out of the foreground, as switching away from it does.
    if (focused) engine.setFocus(false);
    // A replay's window had the record's size, which must not replace the player's own.
    if (!player) saveWindowPlacement(dataDir, (*window)->placement(), engine.log());
    engine.shutdown();
    return code;
}

} // namespace quorzy::app
