#pragma once
// Where the achievement and mission managers live: every scene that reports progress builds them (the
// first ones persist, later ones remove themselves), and the main menu adds the two lists.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildProgressionManagers(engine::World& world);
// The managers plus the menu's "Missions" and "Achievements" panels, each shown by its button.
void buildProgressionMenu(engine::World& world, engine::Object& canvas);

} // namespace quorzy::scenes
