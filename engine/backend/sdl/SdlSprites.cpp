#include "engine/backend/sdl/SdlSprites.h"

#include "engine/backend/sdl/InPlaceFormat.h"
#include "engine/core/Log.h"

#include <SDL_image.h>

#include <cmath>
#include <optional>

namespace engine::sdl {

namespace {

// 16, 24, 32, 48, 64, 96, ... 4096: never more than 1.5x the pixels drawn, and a sprite that grows
// on screen is rasterised only a few times.
int bucket(float pixels) {
    int b = 16;
    while (static_cast<float>(b) < pixels && b < 4096) b = b % 3 == 0 ? b / 3 * 4 : b / 2 * 3;
    return b;
}

// A sprite drawn at many sizes (a growing pickup) keeps only its latest few rasters.
constexpr std::size_t kMaxRastersPerSprite = 4;

bool everyPixelOpaque(SDL_Surface& surface) {
    const SDL_PixelFormat& format = *surface.format;
    if (!format.Amask) return true;
    // Four bytes a pixel (what the SVG loader and the cache give): the alpha bits are read where they are.
    SdlPtr<SDL_Surface> converted;
    SDL_Surface* pixels = &surface;
    if (format.BytesPerPixel != 4) {
        converted.reset(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return false;
        pixels = converted.get();
    }
    const Uint32 alpha = pixels->format->Amask;
    if (SDL_LockSurface(pixels) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < pixels->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < pixels->w && opaque; ++x) opaque = (row[x] & alpha) == alpha;
    }
    SDL_UnlockSurface(pixels);
    return opaque;
}

} // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteDir, RasterCache rasters, Log& log)
    : renderer_(renderer), dir_(std::move(spriteDir)), rasters_(std::move(rasters)), writer_(rasters_), log_(log) {
    SDL_RendererInfo info{};
    exactSize_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SpriteRaster* SpriteCache::get(const std::string& name, float w, float h, SpriteTurn turn) {
    Sprite& sprite = sprites_[name];
    if (sprite.missing) return nullptr;
    // The software renderer blits a texture of the drawn size far faster than it scales one.
    const int bw = exactSize_ ? static_cast<int>(std::ceil(w)) : bucket(w);
    const int bh = exactSize_ ? static_cast<int>(std::ceil(h)) : bucket(h);
    for (const Raster& r : sprite.rasters)
        if (r.bucketW == bw && r.bucketH == bh && r.turn == turn) return r.raster.get();
    if (sprite.rasters.size() >= kMaxRastersPerSprite) sprite.rasters.erase(sprite.rasters.begin());
    std::unique_ptr<SpriteRaster> raster = rasterise(name, bw, bh, turn);
    if (!raster) {
        log_.line("sprite '" + name + "' could not be loaded: " + SDL_GetError());
        sprite.missing = true;
        return nullptr;
    }
    sprite.rasters.push_back({bw, bh, turn, std::move(raster)});
    return sprite.rasters.back().raster.get();
}

SDL_Texture* SpriteCache::texture(SpriteRaster& raster) {
    if (!raster.texture && raster.pixels) raster.texture = textureOf(raster.pixels->surface());
    return raster.texture.get();
}

std::unique_ptr<SpriteRaster> SpriteCache::rasterise(const std::string& name, int w, int h, SpriteTurn turn) {
    auto raster = std::make_unique<SpriteRaster>();
    std::shared_ptr<const RasterPixels> pixels = load(name, w, h, raster->opaque);
    if (!pixels) return nullptr;
    if (turn != SpriteTurn::None) {
        // The plain raster may still be written to the disk cache: the turned one is a copy.
        SdlPtr<SDL_Surface> turned(SDL_DuplicateSurface(&pixels->surface()));
        if (!turned || !turnInPlace(*turned, turn)) return nullptr;
        pixels = std::make_shared<const RasterPixels>(RasterPixels{std::move(turned), nullptr});
    }
    SDL_Surface& surface = pixels->surface();
    raster->width = surface.w;
    raster->height = surface.h;
    if (!exactSize_) {
        raster->texture = textureOf(surface);
        return raster->texture ? std::move(raster) : nullptr;
    }
    const Uint32 format = surface.format->format;
    if (cpuDraws(format))
        raster->runs.emplace(static_cast<const std::uint32_t*>(surface.pixels), surface.w, surface.h, surface.pitch / 4,
                             !raster->opaque && SDL_ISPIXELFORMAT_ALPHA(format));
    raster->pixels = std::move(pixels);
    return raster;
}

std::shared_ptr<const RasterPixels> SpriteCache::load(const std::string& name, int w, int h, bool& opaque) {
    const std::filesystem::path file = dir_ / (name + ".svg");
    if (std::optional<CachedRaster> cached = rasters_.load(file, name, w, h);
        cached && readyToDraw(*cached->surface, w, h, cached->opaque)) {
        opaque = cached->opaque;
        return std::make_shared<const RasterPixels>(RasterPixels{std::move(cached->surface), nullptr});
    }
    std::shared_ptr<const RasterPixels> pixels = fromSvg(file, w, h, opaque);
    if (pixels) writer_.store(file, name, w, h, pixels, opaque);
    return pixels;
}

std::shared_ptr<const RasterPixels> SpriteCache::fromSvg(const std::filesystem::path& file, int w, int h,
                                                         bool& opaque) {
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (!source) return nullptr;
    // Fits inside w x h keeping the drawing's aspect ratio.
    SdlPtr<SDL_Surface> surface(IMG_LoadSizedSVG_RW(source, w, h));
    SDL_RWclose(source);
    if (!surface) return nullptr;
    if (exactSize_ && (surface->w != w || surface->h != h)) {
        // Stretched once here rather than on every frame it is drawn.
        SdlPtr<SDL_Surface> argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        SdlPtr<SDL_Surface> sized(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (argb && sized && SDL_SoftStretchLinear(argb.get(), nullptr, sized.get(), nullptr) == 0)
            surface = std::move(sized);
    }
    opaque = everyPixelOpaque(*surface);
    RasterPixels raster{std::move(surface), nullptr};
    if (exactSize_) {
        // Drawn by the CPU: in the window's own format an opaque sprite is copied row by row, and a
        // translucent one blended without converting every pixel every frame.
        const Uint32 want = drawFormat(opaque);
        if (want != SDL_PIXELFORMAT_UNKNOWN && raster.owner->format->format != want) {
            raster.view = convertInPlace(*raster.owner, want);
            if (!raster.view)
                if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(raster.owner.get(), want, 0))
                    raster.owner.reset(converted);
        }
    }
    return std::make_shared<const RasterPixels>(std::move(raster));
}

bool SpriteCache::cpuDraws(Uint32 format) const {
    return colourInLowBytes(format) && colourInLowBytes(SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer_)));
}

Uint32 SpriteCache::drawFormat(bool opaque) const {
    const Uint32 window = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer_));
    if (window == SDL_PIXELFORMAT_UNKNOWN) return window;
    return opaque || SDL_ISPIXELFORMAT_ALPHA(window) ? window : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

bool SpriteCache::readyToDraw(const SDL_Surface& surface, int w, int h, bool opaque) const {
    if (!exactSize_) return true;
    const Uint32 want = drawFormat(opaque);
    return surface.w == w && surface.h == h && (want == SDL_PIXELFORMAT_UNKNOWN || surface.format->format == want);
}

SdlPtr<SDL_Texture> SpriteCache::textureOf(SDL_Surface& surface) {
    SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer_, &surface));
    if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

} // namespace engine::sdl
