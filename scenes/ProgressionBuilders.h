#pragma once
// Where the achievement and mission managers live: every scene that reports progress builds them (the
// first ones persist, later ones remove themselves), and the main menu's dashboard adds the two lists.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildProgressionManagers(engine::World& world);
// The managers plus the menu's daily missions and its scrolling achievements list, inside `parent`.
void buildProgressionLists(engine::World& world, engine::Object& parent);

} // namespace quorzy::scenes
