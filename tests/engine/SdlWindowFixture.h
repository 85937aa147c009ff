#pragma once
// A small window under the test display with a probe sprite, commands to draw in it, and its pixels read
// back from a screenshot.
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace engine::testing_window {

namespace fs = std::filesystem;
using Kind = DrawCommand::Kind;

// Blue left half, green right half: flips, fills and turns all show in the pixels.
inline constexpr const char* kProbe =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
<rect width="20" height="20" fill="#0000ff"/><rect x="20" width="20" height="20" fill="#00ff00"/></svg>)";

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quorzy-sdl-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

inline DrawCommand command(Kind kind, std::string asset, float x, float y, float w, float h, Color color = {}) {
    DrawCommand c;
    c.kind = kind;
    c.asset = std::move(asset);
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.color = color;
    return c;
}

struct Window {
    explicit Window(std::optional<bool> accelerated = false) {
        fs::create_directories(dir.path / "sprites");
        std::ofstream(dir.path / "sprites" / "probe.svg") << kProbe;
        auto opened =
            SdlWindow::open({"test", {.x = {}, .y = {}, .width = 320, .height = 200}, dir.path, {}, accelerated}, log);
        if (!opened)
            ADD_FAILURE() << opened.error();
        else
            window = std::move(*opened);
    }
    TempDir dir;
    Log log;
    std::unique_ptr<SdlWindow> window;
};

inline SDL_Color pixel(SDL_Surface* s, int x, int y) {
    SDL_Color c;
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Pixels of the last presented frame, as RGBA.
struct Shot {
    explicit Shot(Window& w) {
        const fs::path file = w.dir.path / "shot.png";
        if (auto saved = w.window->screenshot(file); !saved) ADD_FAILURE() << saved.error();
        SDL_Surface* loaded = IMG_Load(file.c_str());
        surface = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
    }
    ~Shot() { SDL_FreeSurface(surface); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    // Any pixel brighter than the dark background in the columns [x0, x1) and rows [y0, y1).
    bool lit(int x0, int x1, int y0, int y1) const {
        for (int y = std::max(0, y0); y < std::min(surface->h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(surface->w, x1); ++x)
                if (const SDL_Color c = pixel(surface, x, y); c.r + c.g + c.b > 120) return true;
        return false;
    }
    SDL_Surface* surface = nullptr;
};

} // namespace engine::testing_window
