#pragma once
// Rasterised sprites kept on disk, so a later start loads pixels instead of rasterising SVGs again.
// An entry is named after the sprite, its raster size and its SVG's size and change time, so an edited
// SVG is rasterised afresh. A missing, short or damaged entry is simply a miss.
#include "engine/backend/sdl/SdlHandles.h"

#include <filesystem>
#include <string>

namespace engine::sdl {

class RasterCache {
public:
    // An empty folder turns the cache off.
    explicit RasterCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    SdlPtr<SDL_Surface> load(const std::filesystem::path& svg, const std::string& name, int w, int h) const;
    // Best effort: a failure to write only costs the next start a rasterisation.
    void store(const std::filesystem::path& svg, const std::string& name, int w, int h, SDL_Surface& surface) const;

private:
    std::filesystem::path entry(const std::filesystem::path& svg, const std::string& name, int w, int h) const;
    std::filesystem::path folder_;
};

} // namespace engine::sdl
