/*
 * Stores the window's placement as a small JSON object and reads it back with each value checked.
 * Loading needs a valid width and height, or the whole file is set aside for the defaults. The
 * position and the fullscreen flag are optional, and a bad one is ignored without a log line.
 * Saving reports failure only in the log, so neither direction stops the game.
 */
#include "app/WindowMemory.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace quorzy::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "window.json";
constexpr int kMinSide = 64, kMaxSide = 16384;
constexpr int kMaxCoordinate = 1 << 20;
constexpr std::uintmax_t kMaxFileBytes = 4096;

// False when the key is absent, is not a JSON integer (800.0 and "800" are refused) or is out of
// range, with `out` untouched. The range is checked on the wide value, before it is narrowed to
// int.
bool readInt(const nlohmann::json& json, const char* key, int low, int high, int& out) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer()) return false;
    const auto value = found->get<long long>();
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

engine::WindowPlacement loadWindowPlacement(const fs::path& dataDir, engine::Log& log) {
    const fs::path file = dataDir / kFile;
    std::error_code error;
    if (!fs::exists(file, error)) return {};
    // Checked before reading, so a huge file or a device is not pulled into memory. file_size()
    // gives the largest possible value on failure, so that case ends here too.
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxFileBytes) {
        log.line(file.string() + " is not a small regular file; the window opens at its default place");
        return {};
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value, which fails the is_object()
    // test below.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    engine::WindowPlacement place;
    int x = 0, y = 0;
    const bool sized = json.is_object() && readInt(json, "width", kMinSide, kMaxSide, place.width) &&
                       readInt(json, "height", kMinSide, kMaxSide, place.height);
    if (!sized) {
        log.line(file.string() + " cannot be read; the window opens at its default place");
        // Returns fresh defaults and not `place`, whose width may already be set when only the
        // height was bad.
        return {};
    }
    // Read into locals first, so a file with x but no usable y sets neither.
    if (readInt(json, "x", -kMaxCoordinate, kMaxCoordinate, x) &&
        readInt(json, "y", -kMaxCoordinate, kMaxCoordinate, y))
        place.x = x, place.y = y;
    if (const auto full = json.find("fullscreen"); full != json.end() && full->is_boolean())
        place.fullscreen = full->get<bool>();
    return place;
}

void saveWindowPlacement(const fs::path& dataDir, const engine::WindowPlacement& place, engine::Log& log) {
    nlohmann::json json = {{"width", place.width}, {"height", place.height}, {"fullscreen", place.fullscreen}};
    if (place.x && place.y) json["x"] = *place.x, json["y"] = *place.y;
    const fs::path file = dataDir / kFile;
    std::error_code error;
    // The error is not looked at here: if the folder cannot be made, the write below fails and is
    // logged.
    fs::create_directories(dataDir, error);
    if (auto saved = engine::writeFileAtomically(file, json.dump() + "\n"); !saved)
        log.line("the window's place could not be saved in " + file.string() + ": " + saved.error());
}

} // namespace quorzy::app
