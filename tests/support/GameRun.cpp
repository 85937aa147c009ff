/*
 * Runs the game binary headless through the shell and collects its output, exit code and JSON dump
 * in a GameRun. runGame and replayGame only put together arguments; runHeadless does the work for
 * both. The script and the dump live in the caller's folder, which a further run can use again.
 */
#include "tests/support/GameRun.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace testing_support {

namespace {
// Inside single quotes the shell leaves everything alone but the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `quorzy --headless --data-dir <dir> --dump <dir>/dump.json <args...>` and reads the dump.
GameRun runHeadless(const TempDir& dir, std::vector<std::string> args) {
    const std::filesystem::path dumpFile = dir.path() / "dump.json";
    // A dump left by an earlier run in this folder would otherwise pass for this run's result.
    std::filesystem::remove(dumpFile);
    std::string command = quoted(QUORZY_BINARY) + " --headless --data-dir " + quoted(dir.path().string()) + " --dump " +
                          quoted(dumpFile.string());
    for (const std::string& arg : args) command += " " + quoted(arg);
    // popen captures stdout only; this brings the error messages into the same output.
    command += " 2>&1";

    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dumpFile);
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    if (in) run.dump = nlohmann::json::parse(in, nullptr, false);
    return run;
}
} // namespace

GameRun runGame(const TempDir& dir, const std::vector<std::string>& args, const std::string& script) {
    std::vector<std::string> all{"--scene", "1"};
    if (!script.empty()) {
        const std::filesystem::path scriptFile = dir.path() / "input.script";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before the game starts.
        std::ofstream(scriptFile) << script;
        all.insert(all.end(), {"--script", scriptFile.string()});
    }
    all.insert(all.end(), args.begin(), args.end());
    return runHeadless(dir, std::move(all));
}

GameRun replayGame(const TempDir& dir, const std::filesystem::path& record) {
    return runHeadless(dir, {"--replay", record.string()});
}

// The pointer leads into dump and is valid only while that lives and stays unchanged. Of several
// objects with one name the first is returned.
const nlohmann::json* findObject(const nlohmann::json& dump, const std::string& name) {
    if (!dump.contains("objects")) return nullptr;
    for (const auto& o : dump["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

} // namespace testing_support
