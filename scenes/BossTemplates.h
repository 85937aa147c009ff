#pragma once
// The boss the level spawner calls at each score threshold: an alien body on a solid collider (so
// bullets strike it), its shield, three emitters with their own patterns and a health bar on screen.
#include "engine/core/World.h"

namespace quorzy::scenes {

engine::Template bossTemplate();

} // namespace quorzy::scenes
