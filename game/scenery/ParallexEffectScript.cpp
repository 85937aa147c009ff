/*
 * Works the offset out afresh from the total game time, so no rounding error builds up from frame
 * to frame.
 */
#include "game/scenery/ParallexEffectScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "game/GameStateManager.h"
#include "game/PlaySettings.h"

#include <cmath>

namespace quorzy {

void ParallexEffectScript::onFirstActive() { speedFactor_ = play_settings::speedFactor(engine().prefs()); }

void ParallexEffectScript::update(float) {
    if (GameStateManager::GameState == GameState::Dead) return;
    // The remainder keeps the offset below one texture width: 250 s at 0.01 and factor 1 gives
    // 2.5, stored as 0.5.
    if (auto* sprite = object().getComponent<engine::SpriteRenderer>())
        sprite->uvOffsetX = static_cast<float>(std::fmod(engine().time().time * speed * speedFactor_, 1.0));
}

} // namespace quorzy
