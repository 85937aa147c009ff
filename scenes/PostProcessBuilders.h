#pragma once
// The post-processing volume a scene's camera is seen through: bloom first, motion blur second, switched
// by the saved settings.
namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

engine::Object& buildPostProcessVolume(engine::World& world);

} // namespace quorzy::scenes
