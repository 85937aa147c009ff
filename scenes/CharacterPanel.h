#pragma once
// The main menu's characters panel: one card per character with its picture (the select control), its
// name, the selection mark, and for every character but the first a lock and its price button.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class MainMenuScript;
}

namespace quorzy::scenes {

void buildCharacterPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu);

} // namespace quorzy::scenes
