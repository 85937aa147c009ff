#pragma once
// The templates of a multiplayer session: the NetworkRunnerController with its runner template, and the
// networked player object the host spawns for every player.
#include <cstdint>

namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy {
class NetworkRunnerController;
}

namespace quorzy::scenes {

inline constexpr std::uint16_t kPlayerTemplateId = 1;

// The process-wide controller (a duplicate removes itself when created).
NetworkRunnerController& buildNetworkRunnerController(engine::World& world);

} // namespace quorzy::scenes
