#pragma once
// The main menu, and the multiplayer scenes in their first, simple form.
namespace engine {
class Engine;
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildMainMenu(engine::Engine& engine);
// The camera with its post-processing volume, the sky behind the menus and the canvas their UI hangs from;
// returns the canvas.
engine::Object& buildMenuBackdrop(engine::World& world);
void buildMultiplayerPlaceholder(engine::Engine& engine);

} // namespace quorzy::scenes
