#pragma once
// Sprite textures, rasterised from their SVG on first use at a size bucket a little above the size drawn,
// so they stay sharp at any window size without keeping one texture per pixel size.
#include "engine/backend/sdl/RasterCache.h"
#include "engine/backend/sdl/RasterWriter.h"
#include "engine/backend/sdl/RunRaster.h"
#include "engine/backend/sdl/SdlHandles.h"
#include "engine/backend/sdl/SpriteTurn.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Log;
}

namespace engine::sdl {

// A sprite rasterised at one size, and whether every one of its pixels is fully opaque (then it needs no
// blending). On the software renderer it keeps its pixels, which the CPU draws where it can (`runs`), and
// has a texture only once the renderer itself has to draw it; elsewhere it is a texture.
struct SpriteRaster {
    int width = 0, height = 0;
    bool opaque = false;
    std::shared_ptr<const RasterPixels> pixels;
    std::optional<RunRaster> runs;
    SdlPtr<SDL_Texture> texture;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteDir, RasterCache rasters, Log& log);

    // The sprite rasterised for drawing at about w x h pixels, turned as asked; null when it cannot be
    // loaded (logged once per sprite). It lives until the sprite is next rasterised at another size.
    SpriteRaster* get(const std::string& name, float w, float h, SpriteTurn turn = SpriteTurn::None);
    // Its texture, made from its pixels on first use where the CPU draws; null when it cannot be made.
    SDL_Texture* texture(SpriteRaster& raster);

private:
    struct Raster {
        int bucketW, bucketH;
        SpriteTurn turn;
        std::unique_ptr<SpriteRaster> raster;
    };
    struct Sprite {
        bool missing = false;
        std::vector<Raster> rasters;
    };

    std::unique_ptr<SpriteRaster> rasterise(const std::string& name, int w, int h, SpriteTurn turn);
    // The pixels from the disk cache, or else from the SVG (then also queued for the disk cache).
    std::shared_ptr<const RasterPixels> load(const std::string& name, int w, int h, bool& opaque);
    std::shared_ptr<const RasterPixels> fromSvg(const std::filesystem::path& file, int w, int h, bool& opaque);
    // Whether a raster is as this renderer draws it: on the CPU, the drawn size in the window's format.
    bool readyToDraw(const SDL_Surface& surface, int w, int h, bool opaque) const;
    Uint32 drawFormat(bool opaque) const;
    bool cpuDraws(Uint32 format) const;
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
