/*
 * Both buttons put the process-wide run state back to Intro before loading, because it survives
 * scene loads and would otherwise still read Dead or Playing.
 */
#include "game/GameUI.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"
#include "names/Scenes.h"

namespace quorzy {

void GameUI::OnClick_MainMenuBtn() {
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(scenes::kMainMenu.name);
}

void GameUI::OnClick_RestartBtn() {
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(engine().scenes().activeName());
}

} // namespace quorzy
