#pragma once
// The one process-wide run state: waiting for the first tap, being played, or over.
// It is not saved and survives scene loads unless a scene sets it.

namespace quorzy {

enum class GameState { Intro = 0, Playing = 1, Dead = 2 };

struct GameStateManager {
    static inline quorzy::GameState GameState = quorzy::GameState::Intro;
};

} // namespace quorzy
