#pragma once
// The main menu's settings panel (music, sound, bloom, motion blur, hold to rise, assist speed, reduced
// motion, pause when away and larger text, each with On and Off and a lamp that is lit while the setting
// is on) and the policy panel it opens (the balance and the two links).
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class MainMenuScript;
}

namespace quorzy::scenes {

void buildSettingsPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu);
void buildPolicyPanel(engine::World& world, engine::Object& canvas, MainMenuScript& menu);

} // namespace quorzy::scenes
