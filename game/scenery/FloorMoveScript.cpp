/*
 * Moves the strip in local coordinates at a pace read once from the preferences.
 */
#include "game/scenery/FloorMoveScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/GameStateManager.h"
#include "game/PlaySettings.h"

namespace quorzy {

void FloorMoveScript::onFirstActive() { speed_ = play_settings::speedFactor(engine().prefs()); }

void FloorMoveScript::update(float dt) {
    if (GameStateManager::GameState == GameState::Dead) return;
    engine::Object& o = object();
    // The test precedes the move, so the strip may pass the limit slightly before the next update
    // puts it back.
    if (o.localPosition.x < -kRepeatLength) o.localPosition.x = 0;
    o.localPosition.x -= speed_ * dt;
}

} // namespace quorzy
