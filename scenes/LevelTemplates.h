#pragma once
// The templates a level spawns: obstacles (in the spawner's order), peanuts, the bonus peanut group,
// the effect of a shot-down enemy and the Play & Earn drops. Tags and names are what the game's
// contact rules read: "Pipeblank" for a gap, "Enemy" for what kills, "peanut" for a peanut; an "Enemy"
// in the name makes an obstacle shootable, "Shield" only by helper bullets, "Horizontal" always bobbing.
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace quorzy::scenes {

struct Theme;

// Sort orders of the world layers.
enum Layer {
    kBackgroundLayer = -100,
    kPlanetLayer = -50,
    kObstacleLayer = 5,
    kFloorLayer = 10,
    kPickupLayer = 40,
    kAvatarLayer = 50,
    kEffectLayer = 60
};

// An object with a sprite of `size` world units.
engine::Object& makeSprite(engine::World& world, engine::Object* parent, std::string name, std::string sprite,
                           engine::Vec2 size, int layer);

struct LevelTemplates {
    // Entry 0 is the only one in free play, 0 and 1 in MEGA mode, all of them in Play & Earn. In a world
    // with fireballs they are entry 1.
    std::vector<engine::Template> obstacles;
    engine::Template peanut;
    engine::Template bonusPeanuts;
};

LevelTemplates levelTemplates(const Theme& theme);

} // namespace quorzy::scenes
