// quorzy-sessiond: multiplayer rooms over UDP. See server/README.md.
#include "server/sessiond/SessionLog.h"
#include "server/sessiond/SessionServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Shared by the signal handler, which sets it, and the server loop, which polls it each round.
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) { stopRequested.store(true); }

} // namespace

int main(int argc, char** argv) {
    using namespace quorzy::sessiond;
    SessionConfig config;
    std::string error;
    // A bad command line exits with 2, a socket that cannot be opened with 1.
    if (!parseSessionConfig({argv + 1, argv + argc}, config, error)) {
        std::fprintf(stderr, "quorzy-sessiond: %s\n%s", error.c_str(), sessionUsage());
        return 2;
    }
    if (config.help) {
        std::fputs(sessionUsage(), stdout);
        return 0;
    }
    // Installed before the socket opens, so a signal during startup is remembered and ends run()
    // at its first check.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    SessionServer server(config);
    if (!server.open(error)) {
        logLine("quorzy-sessiond: " + error);
        return 1;
    }
    // The port comes from the server because config.port may be 0.
    logLine("quorzy-sessiond listening on UDP " + config.host + ":" + std::to_string(server.port()));
    server.run(stopRequested);
    logLine("quorzy-sessiond stopped");
    return 0;
}
