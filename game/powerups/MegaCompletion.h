#pragma once
// The MEGA completion step, run by the level spawner every frame: once the avatar holds all four
// letters, the multiplier and letter set move up, the letters clear, the avatar is shielded, healed
// when low and showered with peanuts.
namespace quorzy {

class SpawnerScript;

void completeMega(SpawnerScript& spawner);

} // namespace quorzy
