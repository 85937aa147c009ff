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
inline constexpr int kCharacterArtCount = 4;

// The process-wide controller (a duplicate removes itself when created).
NetworkRunnerController& buildNetworkRunnerController(engine::World& world);

// The player object, tagged "network". Children: 0 the visual (one hidden child per character), 1 where
// the tap effect appears, 2 the name plate, 3 the aura, 4 the wreck shown at death; then the power-ups.
// Its avatar is off until the multiplayer level turns it on for the local player.
engine::Object& buildNetworkPlayer(engine::World& world);

} // namespace quorzy::scenes
