#pragma once
// Rasterised sprites kept on disk, so a later start loads pixels instead of rasterising SVGs again.
// An entry is named after the sprite, its raster size and its SVG's size and change time, so an edited
// SVG is rasterised afresh. It holds the pixels as they were last made ready for the window (stretched and
// in its pixel format) and whether every one is opaque, so a load is one read and nothing to convert. A
// missing, short or damaged entry is simply a miss.
#include "engine/backend/sdl/SdlHandles.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine::sdl {

struct CachedRaster {
    SdlPtr<SDL_Surface> surface;
    bool opaque = false;
};

class RasterCache {
public:
    // An empty folder turns the cache off.
    explicit RasterCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool enabled() const { return !folder_.empty(); }

    std::optional<CachedRaster> load(const std::filesystem::path& svg, const std::string& name, int w, int h) const;
    // Best effort: a failure to write only costs the next start a rasterisation.
    void store(const std::filesystem::path& svg, const std::string& name, int w, int h, SDL_Surface& surface,
               bool opaque) const;

private:
    std::filesystem::path entry(const std::filesystem::path& svg, const std::string& name, int w, int h) const;
    std::filesystem::path folder_;
};

} // namespace engine::sdl
