#pragma once
// Builds a level scene: camera, scenery, avatar, spawner and the level's UI, in the given theme.
#include "scenes/LevelHud.h"

namespace engine {
class Engine;
class Object;
class World;
} // namespace engine

namespace quorzy {
class ZerazuScript;
}

namespace quorzy::scenes {

struct Theme;

void buildLevel(engine::Engine& engine, const Theme& theme);

// Everything of a level but the avatar, whose camera follows `avatar` (none: the one a multiplayer game
// names at start).
struct LevelParts {
    engine::Object* camera = nullptr;
    Hud hud;
};
LevelParts buildLevelAround(engine::Engine& engine, const Theme& theme, engine::Object* avatar);

// The avatar's sounds, effects, character art and power-up gear; its object has the children "Destroyed"
// and "JumpParticlePos".
void dressAvatar(engine::World& world, ZerazuScript& zerazu);

} // namespace quorzy::scenes
