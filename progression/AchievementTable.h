#pragma once
// The game's achievements, in their fixed order: the position is the key of the saved state, so new
// entries go at the end. Each event advances the three names of its row, in this order.
#include "progression/Achievement.h"

#include <array>
#include <string_view>
#include <vector>

namespace quorzy::achievements {

using Row = std::array<std::string_view, 3>;

// Points of every scoring step; 100 for a heart, drone or shield picked up while already held.
inline constexpr Row kLongevity{"Longevity Achievement Normal", "Longevity Achievement Easy",
                                "Longevity Achievement Hard"};
// A boss shot down by bullets.
inline constexpr Row kCyborg{"Cyborg Killer", "Cyborg Slayer", "Cyborg Assassin"};
// An "Enemy" obstacle shot down.
inline constexpr Row kZombie{"Zombie Killer", "Zombie Slayer", "Zombie Assassin"};
// A "Shield" obstacle shot down by a helper bullet.
inline constexpr Row kSupremeShield{"Supreme Shield Achievement Normal", "Supreme Shield Achievement Hard",
                                    "Supreme Shield Achievement Easy"};

std::vector<Achievement> table();

} // namespace quorzy::achievements
