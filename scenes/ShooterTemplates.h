#pragma once
// The shooter-enemy wave of the worlds whose theme carries it: the "SpawnParent" the enemies glide
// under, the aim point in the avatar's lane, and the spawner with the three enemy kinds.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

void buildShooterWave(engine::World& world, engine::Object& camera);

} // namespace quorzy::scenes
