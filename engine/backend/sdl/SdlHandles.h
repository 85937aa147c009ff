#pragma once
// Owning pointers for the SDL objects the backends keep, so every early return frees what it made.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace engine::sdl {

struct SdlDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

template <class T> using SdlPtr = std::unique_ptr<T, SdlDeleter>;

} // namespace engine::sdl
