#pragma once
// The main menu and the multiplayer scenes, in their first, simple form.
namespace engine {
class Engine;
}

namespace quorzy::scenes {

void buildMainMenu(engine::Engine& engine);
void buildMultiplayerPlaceholder(engine::Engine& engine);

} // namespace quorzy::scenes
