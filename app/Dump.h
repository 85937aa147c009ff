#pragma once
// The headless dump: one JSON snapshot of the run's state, for tests, benchmarks and tools.
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace quorzy::app {

nlohmann::json snapshot(engine::Engine& engine);

} // namespace quorzy::app
