/*
 * Rasterises the drawing at the asked size, then writes the pixels out, and the first step that
 * fails ends the call with an Error naming its file.
 */
#include "engine/backend/sdl/SvgToPng.h"

#include "engine/backend/sdl/SdlHandles.h"

#include <SDL_image.h>

namespace engine {

Status svgToPng(const std::filesystem::path& svg, int size, const std::filesystem::path& png) {
    SDL_RWops* source = SDL_RWFromFile(svg.c_str(), "rb");
    if (!source) return Error{svg.string() + ": " + SDL_GetError()};
    sdl::SdlPtr<SDL_Surface> surface(IMG_LoadSizedSVG_RW(source, size, size));
    // The loader leaves the stream open, so it is closed here, before the check, on both outcomes.
    SDL_RWclose(source);
    if (!surface) return Error{svg.string() + ": " + IMG_GetError()};
    // SDL_image keeps the drawing's proportions: a 2:1 drawing asked for at 512 comes back 512 by
    // 256.
    if (surface->w != size || surface->h != size) return Error{svg.string() + " is not square"};
    if (IMG_SavePNG(surface.get(), png.c_str()) != 0) return Error{png.string() + ": " + IMG_GetError()};
    return Ok{};
}

} // namespace engine
