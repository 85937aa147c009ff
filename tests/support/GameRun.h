#pragma once
// Runs the real quorzy binary headless and reads back what it wrote.
#include "tests/support/EngineFixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testing_support {

struct GameRun {
    int exitCode = -1;
    std::string output; // stdout and stderr
    nlohmann::json dump;
};

// Runs `quorzy --headless --data-dir <dir> --dump <dir>/dump.json --scene 1 <args...>`: the level, unless
// `args` name another scene. A non-empty `script` is written to a file and passed with --script.
GameRun runGame(const TempDir& dir, const std::vector<std::string>& args, const std::string& script = "");

// Runs `quorzy --headless --data-dir <dir> --dump <dir>/dump.json --replay <record>`.
GameRun replayGame(const TempDir& dir, const std::filesystem::path& record);

// The object of that name in a dump's object list, or null.
const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& name);

} // namespace testing_support
