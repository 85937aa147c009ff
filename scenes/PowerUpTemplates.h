#pragma once
// The avatar's power-up parts (weapon levels, drone, helper, shields, the bonus-round ship), the grenade
// and the pickups. Pickup tags are what the avatar's contact rules read: "power" (a MEGA letter),
// "Shield", "Bomb", "Drone" and "Heart"; the names carry the substrings the helper pulls by.
#include "engine/core/World.h"

#include <array>
#include <string>

namespace quorzy {
class ZerazuScript;
}

namespace quorzy::scenes {

struct Pickups {
    std::array<engine::Template, 4> letters; // M, E, G, A
    engine::Template shield, bomb, drone, heart;
};

const Pickups& pickups();

// A bullet of the given name, tag "bullet" and look; an emitter or a shooter moves it.
engine::Template bulletTemplate(std::string name, std::string sprite, float radius);

// Builds the weapon objects, drone, helper, shields and bonus-round ship under the avatar and wires them.
void equipAvatar(engine::World& world, ZerazuScript& avatar);

} // namespace quorzy::scenes
