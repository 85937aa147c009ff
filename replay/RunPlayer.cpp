/*
 * Replays a stored attempt through the live engine and checks that it ends the same way. The calls
 * go in order: start once, step until done, then verdict. Frames come out of the reader and run
 * through an inner recorder, which builds a second record of the replay as it goes; its sink puts
 * the finished one into replayed_, and verdict compares the two outcomes.
 */
#include "replay/RunPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "game/GameStateManager.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreManagerScript.h"

#include <chrono>
#include <memory>

namespace quorzy::replay {

namespace {
// Clears the store first, so a key the record lacks reads as unset instead of keeping a value from
// this session.
void restorePrefs(engine::Preferences& prefs, const std::vector<RecordedPref>& recorded) {
    prefs.deleteAll();
    for (const RecordedPref& p : recorded) {
        switch (p.type) {
        case RecordedPref::Type::Int: prefs.setInt(p.key, static_cast<int>(p.integer)); break;
        case RecordedPref::Type::Float: prefs.setFloat(p.key, static_cast<float>(p.real)); break;
        case RecordedPref::Type::Text: prefs.setString(p.key, p.text); break;
        }
    }
}

std::string describe(const RunOutcome& o) {
    return "score " + std::to_string(o.score) + " after " + std::to_string(o.frames) + " frames";
}
} // namespace

// The members initialise in declaration order, so record_ is filled before the reader and recorder
// read from it; the parameter itself has been moved from by then. The sink captures this, so the
// player has to stay where it was built.
RunPlayer::RunPlayer(engine::Engine& engine, RunRecord record, std::vector<int> levels)
    : engine_(engine), record_(std::move(record)), reader_(record_.frames, record_.outcome.frames),
      recorder_(engine, {.build = record_.start.build, .window = false, .levels = std::move(levels)},
                [this](RunRecord replayed) { replayed_ = std::move(replayed); }) {}

engine::Status RunPlayer::start() {
    const RunStart& s = record_.start;
    // Checked before anything is changed, so a refusal here leaves the saved values and clocks as
    // they were.
    if (!engine_.scenes().has(s.sceneIndex) || !engine_.scenes().has(s.sceneName))
        return engine::Error{"the record's level '" + s.sceneName + "' is not in this build"};
    // A different build is logged and still played; verdict decides whether the result holds.
    if (s.build != engine_.app().version())
        engine_.log().line("Replaying a record of build " + s.build + " in build " + engine_.app().version() +
                           ": it may not end as it was played");
    // All state goes in before the level loads, because the recorder copies it as the replay's own
    // starting point and reads the continue option while the level is being built.
    restorePrefs(engine_.prefs(), s.prefs);
    ZerazuScript::invincible = s.invincible;
    GameStateManager::GameState = static_cast<GameState>(s.gameState);
    ScoreManagerScript::Score = s.gapScore;
    engine_.random().restore(s.random);
    engine::Time& time = engine_.time();
    time.time = s.time;
    time.unscaledTime = s.unscaledTime;
    time.setAccumulator(s.accumulator);
    time.timeScale = s.timeScale;
    time.frameCount = s.frameCount;
    engine_.screen() = {.width = s.screenWidth, .height = s.screenHeight, .dpi = s.screenDpi};
    engine_.setWallClock(std::make_unique<engine::FixedWallClock>(engine::WallClock::TimePoint(
        std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(std::chrono::nanoseconds(s.wallClockNs)))));
    // Applying the load here builds the level before the first step, so the first recorded frame
    // runs in it.
    engine_.scenes().load(s.sceneIndex);
    engine_.scenes().applyPending();
    // The recorder begins an attempt just for build indices in its level list, so no recording
    // means this scene is not among them.
    if (!recorder_.recording()) return engine::Error{"scene " + s.sceneName + " is not a single-player level"};
    return engine::Ok{};
}

engine::Status RunPlayer::step(bool quit) {
    auto frame = reader_.next();
    if (!frame) return engine::Error{frame.error()};
    // Set before the frame runs: the game sees the recorded size, and the recorder writes the
    // engine's current size into the new stream.
    engine_.screen().width = frame->screenWidth;
    engine_.screen().height = frame->screenHeight;
    frame->input.quitRequested = frame->input.quitRequested || quit;
    recorder_.runFrame(frame->input, frame->seconds);
    return engine::Ok{};
}

engine::Status RunPlayer::verdict() {
    // Ends an attempt still in play. If the last frame already left the level, replayed_ is set by
    // now.
    recorder_.finish();
    const RunOutcome& want = record_.outcome;
    if (!replayed_) return engine::Error{"the replay ended no attempt; the record has " + describe(want)};
    const RunOutcome& got = replayed_->outcome;
    if (got.frames != want.frames || got.score != want.score || got.scoreAPI != want.scoreAPI ||
        got.deathFrame != want.deathFrame)
        return engine::Error{"the replay ended at " + describe(got) + "; the record has " + describe(want)};
    // Reached when the counts and scores agree, so it catches quieter drift, such as an object
    // standing elsewhere at the same score.
    if (got.stateHash != want.stateHash) return engine::Error{"the replay's final state differs from the record's"};
    return engine::Ok{};
}

} // namespace quorzy::replay
