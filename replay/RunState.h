#pragma once
// What a replay must reproduce bit for bit: a hash of the run's state (the clocks, the run values, the
// score, the avatar, and the name and place of every live object of the level, but for what only shows
// a wait for the backend).
#include <cstdint>

namespace engine {
class Engine;
}

namespace quorzy::replay {

std::uint64_t runStateHash(engine::Engine& engine);

} // namespace quorzy::replay
