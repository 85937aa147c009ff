#pragma once
// The two scenes of a multiplayer session: the waiting room, where the host spawns a player object per
// player and starts the game once the room is full, and the multiplayer level.
namespace engine {
class Engine;
}

namespace quorzy::scenes {

void buildWaitingScene(engine::Engine& engine);
void buildMultiplayerLevel(engine::Engine& engine);

} // namespace quorzy::scenes
