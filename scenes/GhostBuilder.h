#pragma once
// The ghost of an earlier run: that run's avatar sprite at its size, drawn translucent just under the
// player's avatar. It survives the level's reloads (a continue stays in the attempt); its driver removes it.
#include "engine/core/Math.h"

#include <string>

namespace engine {
class World;
}

namespace quorzy {
class GhostFlyer;
}

namespace quorzy::scenes {

GhostFlyer& buildGhost(engine::World& world, const std::string& sprite, engine::Vec2 size);

} // namespace quorzy::scenes
