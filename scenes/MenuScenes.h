#pragma once
// The main menu and the backdrop the menu-like scenes share.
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

} // namespace quorzy::scenes
