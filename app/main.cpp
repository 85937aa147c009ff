// quorzy: the game in a window, or headless for tests and tools (see --help).
#include "app/InstanceLock.h"
#include "app/Options.h"
#include "app/Runners.h"
#include "app/Session.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto options = quorzy::app::parseOptions(args);
    if (!options) {
        std::fprintf(stderr, "quorzy: %s\n\n%s", options.error().c_str(), quorzy::app::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(quorzy::app::usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("quorzy %s\n", QUORZY_VERSION);
        return 0;
    }
    const auto run = options->headless ? quorzy::app::runHeadless : quorzy::app::runWindow;
    // A replay writes nothing to the data folder, so it may run beside the game that uses it.
    if (options->replay) return run(*options);
    const auto lock = quorzy::app::InstanceLock::acquire(quorzy::app::dataDirectory(*options));
    if (!lock) {
        std::fprintf(stderr, "quorzy: %s\n", lock.error().c_str());
        return 1;
    }
    return run(*options);
}
