#pragma once
// Sprite textures, rasterised from their SVG on first use at a size bucket a little above the size drawn,
// so they stay sharp at any window size without keeping one texture per pixel size.
#include "engine/backend/sdl/RasterCache.h"
#include "engine/backend/sdl/RasterWriter.h"
#include "engine/backend/sdl/SdlHandles.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Log;
}

namespace engine::sdl {

// A sprite's texture, and whether every one of its pixels is fully opaque (then it needs no blending).
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteDir, RasterCache rasters, Log& log);

    // The sprite rasterised for drawing at about w x h pixels; no texture when it cannot be loaded
    // (logged once per sprite).
    SpriteTexture get(const std::string& name, float w, float h);

private:
    struct Raster {
        int bucketW, bucketH;
        SdlPtr<SDL_Texture> texture;
        bool opaque;
    };
    struct Sprite {
        bool missing = false;
        std::vector<Raster> rasters;
    };

    SdlPtr<SDL_Texture> rasterise(const std::string& name, int w, int h, bool& opaque);
    // Whether a raster is as this renderer draws it: on the CPU, the drawn size in the window's format.
    bool readyToDraw(const SDL_Surface& surface, int w, int h, bool opaque) const;
    Uint32 drawFormat(bool opaque) const;
    SdlPtr<SDL_Texture> textureOf(SDL_Surface& surface);

    SDL_Renderer* renderer_;
    std::filesystem::path dir_;
    RasterCache rasters_;
    RasterWriter writer_; // a new raster goes to the disk cache from here
    bool exactSize_ = false;
    Log& log_;
    std::unordered_map<std::string, Sprite> sprites_;
};

} // namespace engine::sdl
