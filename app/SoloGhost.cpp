/*
 * Keeps one ghost in step with the attempt being recorded. beforeFrame() drives it all: it notices
 * a new attempt by the recorder's count, drops the old ghost, lets begin() pick a run, and moves
 * that run on to the attempt's current time. run_ holds the ghost's own game and flyer_ shows its
 * pose in the player's world; the two are set together and cleared together by end().
 */
#include "app/SoloGhost.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/ghost/GhostFlyer.h"
#include "names/SavedKeys.h"
#include "replay/PendingRace.h"
#include "replay/RunRecorder.h"
#include "scenes/GhostBuilder.h"

#include <system_error>

namespace quorzy::app {

SoloGhost::SoloGhost(engine::Engine& engine, const replay::RunRecorder& recorder, std::filesystem::path runs)
    : engine_(engine), recorder_(recorder), store_(std::move(runs)) {}

void SoloGhost::beforeFrame(double frameSeconds) {
    if (!recorder_.recording()) {
        if (flyer_ || run_) end();
    } else if (recorder_.attemptsBegun() != attempt_) {
        // A restart can follow with no unrecorded frame between, so the old ghost is ended here as
        // well.
        end();
        attempt_ = recorder_.attemptsBegun();
        attemptSeconds_ = 0;
        begin();
    }
    // Added before the ghost advances, so the ghost reaches the end of the frame about to be
    // played: with frames of 0.02 s it is at 0.02 for the first and 0.04 for the second.
    attemptSeconds_ += frameSeconds;
    if (flyer_) flyer_->pose = run_->advanceTo(attemptSeconds_);
}

void SoloGhost::begin() {
    const std::string mode = engine_.prefs().getString(keys::kMode);
    const std::string scene = engine_.scenes().activeName();
    std::optional<replay::RunRecord> record = chosenRace(mode, scene);
    // The toggle holds back only the player's own best run; a run chosen on a board flies even
    // with it at 1.
    if (!record && engine_.prefs().getInt(keys::kGhostToggle) != 1) record = bestRun(mode, scene);
    if (!record) return;
    auto run = GhostRun::start(std::move(*record));
    if (!run) {
        engine_.log().line("No ghost this run: " + run.error());
        return;
    }
    run_ = std::move(*run);
    flyer_ = &scenes::buildGhost(engine_.world(), run_->sprite(), run_->size());
}

void SoloGhost::end() {
    if (flyer_) {
        flyer_->object().setActive(false);
        engine_.world().destroy(flyer_->object());
        flyer_ = nullptr;
    }
    run_.reset();
}

std::optional<replay::RunRecord> SoloGhost::chosenRace(const std::string& mode, const std::string& scene) {
    auto* race = engine_.world().findComponent<replay::PendingRace>();
    if (!race) return std::nullopt;
    std::optional<replay::RunRecord> record;
    // The race is used up by this attempt whether it matches or not, so one chosen for another
    // mode or scene does not wait for a later attempt.
    if (race->record.mode() == mode && race->record.start.sceneName == scene) record = std::move(race->record);
    race->object().setActive(false);
    engine_.world().destroy(race->object());
    return record;
}

std::optional<replay::RunRecord> SoloGhost::bestRun(const std::string& mode, const std::string& scene) {
    const std::filesystem::path file = store_.bestFile(mode, scene);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    auto record = replay::readRecordFile(file);
    if (!record) {
        engine_.log().line("No ghost this run: " + record.error());
        return std::nullopt;
    }
    return std::move(*record);
}

} // namespace quorzy::app
