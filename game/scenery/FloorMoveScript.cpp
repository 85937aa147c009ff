#include "game/scenery/FloorMoveScript.h"

#include "engine/core/Object.h"
#include "game/GameStateManager.h"

namespace quorzy {

void FloorMoveScript::update(float dt) {
    if (GameStateManager::GameState == GameState::Dead) return;
    engine::Object& o = object();
    if (o.localPosition.x < -kRepeatLength) o.localPosition.x = 0;
    o.localPosition.x -= dt;
}

} // namespace quorzy
