/*
 * Runs a self-renewing chain of spawn attempts that starts when the spawner first becomes active.
 * An attempt places an obstacle only while the run is being played and no boss battle is on, but
 * it schedules the next one either way. The saved mode selects the templates, and the flag set by
 * a boss battle is handed to the avatar each frame.
 */
#include "game/SpawnerScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "game/PlaySettings.h"
#include "game/ZerazuScript.h"
#include "game/boss/BossScript.h"
#include "game/hostiles/SpaceBullets.h"
#include "game/powerups/MegaCompletion.h"
#include "names/SavedKeys.h"

#include <algorithm>

namespace quorzy {

namespace {
constexpr int kMegaTemplateCount = 2;
}

// The mode and the speed factor must be read before Spawn, which divides its delay by the factor.
// That first call finds the state at Intro, so it places nothing and only starts the chain.
void SpawnerScript::onFirstActive() {
    GameStateManager::GameState = GameState::Intro;
    player = multiplayer::gameStart() ? multiplayer::localPlayer() : object().world().find("Zerazu");
    check = engine().prefs().getString(keys::kMode);
    speedFactor_ = play_settings::speedFactor(engine().prefs());
    Spawn();
}

void SpawnerScript::update(float) {
    engine::Preferences& prefs = engine().prefs();
    if (modeSaved_.changed(prefs)) check = prefs.getString(keys::kMode);
    if (ZerazuScript::instance) ZerazuScript::instance->boss = bossBattle;
    completeMega(*this);
}

// Modes that draw no random number keep index 0 and so get the first template. With an empty list,
// index 0 is not below the count 0 and the result is null.
const engine::Template* SpawnerScript::pickTemplate() {
    const int count = static_cast<int>(SpawnObjects.size());
    int index = 0;
    // A scene with fewer templates than the mode draws from uses the ones it has.
    if (check == modes::kPlayAndEarn)
        index = engine().random().range(0, count);
    else if (check == modes::kMega)
        index = engine().random().range(0, std::min(kMegaTemplateCount, count));
    if (index >= count) return nullptr;
    return &SpawnObjects[static_cast<std::size_t>(index)];
}

void SpawnerScript::Spawn() {
    if (!bossBattle && GameStateManager::GameState == GameState::Playing) {
        engine::Random& random = engine().random();
        y = random.range(-1.0f, 1.5f);
        SpawnObject = pickTemplate();
        if (SpawnObject && *SpawnObject) {
            engine::Vec3 at = object().position();
            at.y += y;
            engine::Object& spawned = object().world().instantiate(*SpawnObject, at);
            // The factor scales only the speed handed out, not the stored one: at 0.75 the first
            // obstacle gets 1.5 while speedIncrements is still 2.
            if (auto* flying = spawned.getComponent<SpaceBullets>()) flying->speed = speedIncrements * speedFactor_;
            // Grows only after an obstacle was placed, so waiting and boss battles do not make the
            // run harder. From 2 to the cap of 6 takes about forty obstacles.
            if (speedIncrements < kSpeedCap) speedIncrements += kSpeedStep;
        }
    }
    // An assist run spawns as much further apart in time as it scrolls slower, so the gaps keep their width.
    invoke("Spawn", engine().random().range(timeMin, timeMax) / speedFactor_, [this] { Spawn(); });
}

void SpawnerScript::spawnBoss() {
    // A level without a boss template starts no battle.
    if (!boss) return;
    // While this is set, Spawn places nothing and only reschedules itself. The boss gets a pointer
    // to this spawner below.
    bossBattle = true;
    engine::Object& spawned = object().world().instantiate(boss, object().position(), &object());
    if (auto* script = spawned.getComponent<BossScript>()) script->ss = this;
}

} // namespace quorzy
