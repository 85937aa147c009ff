#include "engine/backend/sdl/SdlSprites.h"

#include "engine/core/Log.h"

#include <SDL_image.h>

namespace engine::sdl {

namespace {

// 16, 24, 32, 48, 64, 96, ... 4096: never more than 1.5x the pixels drawn, and a sprite that grows
// on screen is rasterised only a few times.
int bucket(float pixels) {
    int b = 16;
    while (static_cast<float>(b) < pixels && b < 4096)
        b = b % 3 == 0 ? b / 3 * 4 : b / 2 * 3;
    return b;
}

} // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteDir, Log& log)
    : renderer_(renderer), dir_(std::move(spriteDir)), log_(log) {}

SDL_Texture* SpriteCache::get(const std::string& name, float w, float h) {
    Sprite& sprite = sprites_[name];
    if (sprite.missing) return nullptr;
    const int bw = bucket(w), bh = bucket(h);
    for (const Raster& r : sprite.rasters)
        if (r.bucketW == bw && r.bucketH == bh) return r.texture.get();
    SdlPtr<SDL_Texture> texture = rasterise(name, bw, bh);
    if (!texture) {
        log_.line("sprite '" + name + "' could not be loaded: " + SDL_GetError());
        sprite.missing = true;
        return nullptr;
    }
    sprite.rasters.push_back({bw, bh, std::move(texture)});
    return sprite.rasters.back().texture.get();
}

SdlPtr<SDL_Texture> SpriteCache::rasterise(const std::string& name, int w, int h) {
    const std::filesystem::path file = dir_ / (name + ".svg");
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (!source) return nullptr;
    // Fits inside w x h keeping the drawing's aspect ratio.
    SdlPtr<SDL_Surface> surface(IMG_LoadSizedSVG_RW(source, w, h));
    SDL_RWclose(source);
    if (!surface) return nullptr;
    SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

} // namespace engine::sdl
