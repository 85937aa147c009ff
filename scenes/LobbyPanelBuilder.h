#pragma once
// The multiplayer lobby of the main menu (mode choice, then the room panel) and the process-wide
// NetworkRunnerController with its runner template.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class MainMenuScript;
}

namespace quorzy::scenes {

void buildLobbyPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu);

} // namespace quorzy::scenes
