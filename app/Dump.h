#pragma once
// The headless dump: one JSON snapshot of the run's state, for tests, benchmarks and tools.
#include <filesystem>
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace quorzy::app {

nlohmann::json snapshot(engine::Engine& engine);
// Writes a dump (or any JSON) to `file`; false when it cannot.
bool writeJson(const std::filesystem::path& file, const nlohmann::json& json);

} // namespace quorzy::app
