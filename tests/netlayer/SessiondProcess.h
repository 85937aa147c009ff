#pragma once
// The real quorzy-sessiond, started on a free loopback UDP port for one test and killed after it.
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testing_support {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to `seconds` (real time) for `done`, looking again after each `pause`; true when it came.
template <class Done>
bool waitFor(Done done, double seconds = 5, std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

class SessiondProcess {
public:
    explicit SessiondProcess(std::vector<std::string> extra = {"--peer-timeout-ms", "1000"})
        : port_(freeLoopbackPort(SOCK_DGRAM)) {
        std::vector<std::string> args{QUORZY_SESSIOND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = spawnProcess(args, log_);
        waitFor([&] { return log().find("listening") != std::string::npos; });
    }
    ~SessiondProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForExit(pid_);
        }
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    std::string log() const { return readFile(log_); }
    // Stops it with SIGTERM and returns its exit status.
    int stop() {
        ::kill(pid_, SIGTERM);
        const int status = waitForExit(pid_);
        pid_ = 0;
        return status;
    }

private:
    TempDir dir_;
    std::filesystem::path log_ = dir_.path() / "sessiond.log";
    int port_;
    pid_t pid_ = 0;
};

} // namespace testing_support
