/*
 * Builds a record of an attempt while it is played. sceneBuilding opens one through begin,
 * runFrame appends frames to its stream, sceneLeaving takes the outcome while the level still
 * exists, and finish hands the result to the sink. record_ and stream_ are set and cleared
 * together, so either one tells whether an attempt is in play. Scene callbacks can arrive in the
 * middle of runFrame, so that method checks record_ again after the engine returns.
 */
#include "replay/RunRecorder.h"

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "game/GameStateManager.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"
#include "game/score/ScoreManagerScript.h"
#include "names/SavedKeys.h"
#include "replay/RunState.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace quorzy::replay {

namespace {
bool continueUsed(engine::Engine& engine) {
    return engine.prefs().getString(keys::kContinueOption, keys::kContinueOptionDefault) == keys::kNo;
}

std::vector<RecordedPref> recordPrefs(const engine::Preferences& prefs) {
    std::vector<RecordedPref> out;
    for (const auto& [key, value] : prefs.values().items()) {
        RecordedPref p;
        p.key = key;
        // Integers are tested first because is_number is true of them as well; the other order
        // would store them as Float.
        if (value.is_number_integer()) {
            p.type = RecordedPref::Type::Int;
            p.integer = value.get<std::int64_t>();
        } else if (value.is_number()) {
            p.type = RecordedPref::Type::Float;
            p.real = value.get<double>();
        } else if (value.is_string()) {
            p.type = RecordedPref::Type::Text;
            p.text = value.get<std::string>();
        } else {
            continue; // the store writes only numbers and texts
        }
        out.push_back(std::move(p));
    }
    return out;
}
} // namespace

RunRecorder::RunRecorder(engine::Engine& engine, Settings settings, Sink sink)
    : engine_(engine), settings_(std::move(settings)), sink_(std::move(sink)) {
    engine_.scenes().setListener(this);
}

// The scene manager was given a pointer to this object, so it is cleared before the object goes.
RunRecorder::~RunRecorder() { engine_.scenes().setListener(nullptr); }

void RunRecorder::runFrame(const engine::InputFrame& input, double frameSeconds) {
    // Written before the engine runs, since the frame itself may end the attempt and close the
    // stream; this way the ending frame is part of the record.
    if (stream_) stream_->add(input, frameSeconds, engine_.screen().width, engine_.screen().height);
    // The engine is about to change the state, so an earlier outcome is stale. sceneLeaving may
    // set the flag again during this very frame.
    outcomeCurrent_ = false;
    engine_.runFrame(input, frameSeconds);
    if (!record_) return;
    started_ = started_ || GameStateManager::GameState == GameState::Playing;
    // The frame of each death; after a continue the last one counts.
    const bool dead = ZerazuScript::instance && ZerazuScript::instance->Death;
    // The frame is already in the stream, so its index is one less than the count: a death in the
    // third frame gives 3 - 1 = 2. Comparing with wasDead_ notes the moment of death and not the
    // frames spent dead after it.
    if (dead && !wasDead_) record_->outcome.deathFrame = stream_->frames() - 1;
    wasDead_ = dead;
    if (snapshots_.empty()) return;
    captureOutcome();
    // The list is emptied before the calls, so a callback that asks for another snapshot is queued
    // for the next frame and does not alter the list being walked.
    for (Sink& taken : std::exchange(snapshots_, {})) taken(*record_);
}

void RunRecorder::snapshotAfterFrame(Sink taken) {
    if (record_) snapshots_.push_back(std::move(taken));
}

void RunRecorder::finish() {
    if (!record_) return;
    // Once the level has been left, its outcome is kept: capturing again would hash a world whose
    // objects are gone.
    if (!outcomeCurrent_) captureOutcome();
    RunRecord done = std::move(*record_);
    // Cleared before the callbacks run, so recording() is already false when the sink gets the
    // record.
    record_.reset();
    stream_.reset();
    // Asked for in the frame that ended the attempt: the whole record is what it stands at.
    for (Sink& taken : std::exchange(snapshots_, {}))
        if (started_) taken(done);
    if (started_) sink_(std::move(done));
}

// The level's objects are still there: the outcome is taken now, before they go.
void RunRecorder::sceneLeaving() {
    if (!record_) return;
    captureOutcome();
    outcomeCurrent_ = true;
}

void RunRecorder::sceneBuilding(const std::string& name, int buildIndex) {
    const bool used = continueUsed(engine_);
    // Taking the continue is the only way the level reloads with the continue used when it was not.
    const bool continuing = record_ && buildIndex == record_->start.sceneIndex && used && !continueUsed_;
    // Updated even when the attempt carries on. After a continue it is true, so the next reload of
    // the same level counts as a new attempt.
    continueUsed_ = used;
    if (continuing) return;
    // The previous attempt has to be handed over first, as begin overwrites record_.
    finish();
    if (std::find(settings_.levels.begin(), settings_.levels.end(), buildIndex) != settings_.levels.end())
        begin(name, buildIndex);
}

void RunRecorder::begin(const std::string& name, int buildIndex) {
    RunRecord record;
    RunStart& s = record.start;
    const engine::Time& time = engine_.time();
    s.build = settings_.build;
    s.window = settings_.window;
    s.invincible = ZerazuScript::invincible;
    s.random = engine_.random().state();
    s.time = time.time;
    s.unscaledTime = time.unscaledTime;
    s.accumulator = time.accumulator();
    s.timeScale = time.timeScale;
    s.frameCount = time.frameCount;
    s.wallClockNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(engine_.wallClock().now().time_since_epoch()).count();
    s.gameState = static_cast<std::int32_t>(GameStateManager::GameState);
    s.gapScore = ScoreManagerScript::Score;
    s.screenWidth = engine_.screen().width;
    s.screenHeight = engine_.screen().height;
    s.screenDpi = engine_.screen().dpi;
    s.sceneIndex = buildIndex;
    s.sceneName = name;
    s.prefs = recordPrefs(engine_.prefs());
    record_ = std::move(record);
    // The writer is attached to the frames inside record_, after the move; attached to the local
    // record it would be left with a vector that is about to vanish.
    stream_.emplace(record_->frames);
    wasDead_ = false;
    started_ = false;
    ++attemptsBegun_;
}

// Needs an attempt in play. With no score manager the scores keep their earlier values, 0 at
// first. The death frame is not touched here, as runFrame sets it.
void RunRecorder::captureOutcome() {
    RunOutcome& o = record_->outcome;
    o.frames = stream_->frames();
    if (const ScoreAddingManager* score = ScoreAddingManager::instance) {
        o.score = score->myScore;
        o.scoreAPI = score->ScoreAPI;
    }
    o.stateHash = runStateHash(engine_);
}

} // namespace quorzy::replay
