#pragma once
// One real headless game started in the background on the main menu, pointed at a test's quorzy-sessiond,
// logged in as `user` and driven by `script`; its dump (with a snapshot every second) is read once it ends.
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct GameSettings {
    std::string user;
    int character = 0;
    std::string script;
    double seconds = 30;
    bool invincible = false;
    bool snapshots = false; // a snapshot every second besides the final dump
};

class GameProcess {
public:
    GameProcess(std::uint16_t sessionPort, const GameSettings& settings) {
        std::ofstream(dir_.path() / "input.script") << settings.script;
        std::vector<std::string> args{
            QUORZY_BINARY, "--headless", "--scene", "0", "--data-dir", dir_.path().string(), "--dump",
            (dir_.path() / "dump.json").string(), "--seconds", std::to_string(settings.seconds), "--script",
            (dir_.path() / "input.script").string(), "--session-server", "127.0.0.1:" + std::to_string(sessionPort),
            // No backend answers there: the menu's requests fail at once.
            "--server-url", "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/", "--pref", "loggedin=yes",
            "--pref", "UserName=" + settings.user, "--pref", "Character=" + std::to_string(settings.character)};
        if (settings.invincible) args.push_back("--invincible");
        if (settings.snapshots) args.insert(args.end(), {"--dump-every", "1"});
        pid_ = spawnProcess(args, dir_.path() / "output.txt");
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForExit(pid_);
        }
    }

    // Ends the game at once, as a crash or a pulled plug would.
    void killNow() {
        ::kill(pid_, SIGKILL);
        waitForExit(pid_);
        pid_ = 0;
    }
    // Waits for the game to end and reads its dump; the exit status.
    int finish() {
        const int status = waitForExit(pid_);
        pid_ = 0;
        std::ifstream in(dir_.path() / "dump.json");
        if (in) dump_ = nlohmann::json::parse(in, nullptr, false);
        if (dump_.is_array()) {
            snapshots_ = dump_;
            dump_ = snapshots_.empty() ? nlohmann::json{} : snapshots_.back();
        }
        return status;
    }
    // The state at the end of the run, and the snapshots before it (with `snapshots`).
    const nlohmann::json& dump() const { return dump_; }
    const nlohmann::json& snapshots() const { return snapshots_; }
    std::vector<std::string> log() const {
        return dump_.contains("log") ? dump_["log"].get<std::vector<std::string>>() : std::vector<std::string>{};
    }
    std::string output() const {
        std::ifstream in(dir_.path() / "output.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    TempDir dir_;
    pid_t pid_ = 0;
    nlohmann::json dump_;
    nlohmann::json snapshots_ = nlohmann::json::array();
};

} // namespace testing_support
