/*
 * Plays a run record to its end with no window and no sound, then turns the outcome into an exit
 * code. The record is read first because its screen size and DPI go into the engine's
 * configuration. After that the player is started and stepped until it is done, and a failure on
 * the way ends the call with 2. The verdict and the optional dump are both taken while the engine
 * is still up, before shutdown.
 */
#include "app/Dump.h"
#include "app/Runners.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Render.h"
#include "replay/RecordStore.h"
#include "replay/RunPlayer.h"
#include "scenes/SceneTable.h"

#include <cstdio>

namespace quorzy::app {

int replayHeadless(const Options& options) {
    auto record = replay::readRecordFile(*options.replay);
    if (!record) {
        std::fprintf(stderr, "quorzy: %s\n", record.error().c_str());
        return 2;
    }
    engine::HeadlessRenderBackend render;
    engine::NullAudioBackend audio;
    engine::EngineConfig config =
        engineConfig(options, record->start.screenWidth, record->start.screenHeight, record->start.screenDpi);
    config.dataDir.clear(); // saved values in memory: a replay changes nothing of the player's
    // Declared after the two backends it is given, so it is destroyed before them.
    engine::Engine engine(config, render, audio);
    engine::LoggingUrlOpener links(engine.log());
    engine.app().setLinkOpener([&links](const std::string& url) { links.open(url); });
    scenes::registerAll(engine.scenes());
    replay::RunPlayer player(engine, std::move(*record), singlePlayerLevels());
    if (auto started = player.start(); !started) {
        std::fprintf(stderr, "quorzy: %s\n", started.error().c_str());
        return 2;
    }
    while (!player.done()) {
        if (auto stepped = player.step(); !stepped) {
            std::fprintf(stderr, "quorzy: %s\n", stepped.error().c_str());
            return 2;
        }
    }
    const engine::Status verdict = player.verdict();
    int code = 0;
    if (options.dump && !writeJson(*options.dump, snapshot(engine))) {
        std::fprintf(stderr, "quorzy: cannot write the dump to %s\n", options.dump->c_str());
        code = 1;
    }
    engine.shutdown();
    // Checked after the dump, so a replay that ended differently returns 3 even when the dump
    // failed too and had set 1.
    if (!verdict) {
        std::fprintf(stderr, "quorzy: %s\n", verdict.error().c_str());
        return 3;
    }
    return code;
}

} // namespace quorzy::app
