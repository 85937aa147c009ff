#include "game/SpawnerScript.h"

#include "game/GameStateManager.h"

namespace quorzy {

void SpawnerScript::onFirstActive() { GameStateManager::GameState = GameState::Intro; }

} // namespace quorzy
