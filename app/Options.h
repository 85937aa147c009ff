#pragma once
// The command line of quorzy.
#include "engine/core/Result.h"
#include "engine/time/WallClock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorzy::app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::string> scene; // a name, or a build index in decimal
    std::uint64_t seed = 1;
    std::optional<long long> frames;
    std::optional<double> seconds;
    double fps = 60;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> dump;
    std::optional<double> dumpEvery;
    std::optional<double> replyLatency; // headless: game seconds from a request to its reply
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> serverUrl;     // the backend's base URL
    std::optional<std::string> sessionServer; // quorzy-sessiond's HOST:PORT
    std::vector<std::pair<std::string, std::string>> prefs;
    std::optional<std::string> device; // "phone" or "tablet"
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;  // --size wins over the window's remembered size
    bool fullscreen = false; // start in desktop fullscreen
    std::optional<std::filesystem::path> screenshot;
    bool invincible = false;
    std::optional<bool> accelerated;             // --renderer; unset: the GPU when its driver is hardware-backed
    std::optional<engine::CalendarDate> date;    // headless: the local date the game sees
    std::optional<std::filesystem::path> replay; // a run record to play back instead of playing
};

// Parses argv; an unknown flag or a bad value is an error naming it.
engine::Result<Options> parseOptions(const std::vector<std::string>& args);
const char* usage();

} // namespace quorzy::app
