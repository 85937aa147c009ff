#include "game/GameUI.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"

namespace quorzy {

void GameUI::OnClick_MainMenuBtn() {
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load("MainMenu");
}

void GameUI::OnClick_RestartBtn() {
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(engine().scenes().activeName());
}

} // namespace quorzy
