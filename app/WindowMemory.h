#pragma once
// The window's size, place and fullscreen state between runs, kept as "window.json" in the data folder
// (apart from the preferences, which belong to the game).
#include "engine/backend/sdl/SdlWindow.h"

#include <filesystem>

namespace engine {
class Log;
}

namespace quorzy::app {

// The saved placement; the defaults when there is none or it cannot be read (one log line then).
engine::WindowPlacement loadWindowPlacement(const std::filesystem::path& dataDir, engine::Log& log);
// Replaces the saved placement whole, so a crash never leaves half a file.
void saveWindowPlacement(const std::filesystem::path& dataDir, const engine::WindowPlacement& place, engine::Log& log);

} // namespace quorzy::app
