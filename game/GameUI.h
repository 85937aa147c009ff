#pragma once
// The level's two scene buttons: back to the main menu, and play the level again.
#include "engine/core/Component.h"

namespace quorzy {

class GameUI : public engine::Component {
public:
    void OnClick_MainMenuBtn();
    // Reloads the active scene; the run carry-over keys stay as they are.
    void OnClick_RestartBtn();
};

} // namespace quorzy
