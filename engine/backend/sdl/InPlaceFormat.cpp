/*
 * Rewrites 32-bit pixels where they lie and returns a second surface header over the same memory.
 */
#include "engine/backend/sdl/InPlaceFormat.h"

namespace engine::sdl {

SdlPtr<SDL_Surface> convertInPlace(SDL_Surface& surface, Uint32 format) {
    const Uint32 from = surface.format->format;
    if ((from != SDL_PIXELFORMAT_ABGR8888 && from != SDL_PIXELFORMAT_ARGB8888) ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888))
        return nullptr;
    // Created before any pixel is touched, so a failure here leaves the raster as it was.
    SdlPtr<SDL_Surface> view(
        SDL_CreateRGBSurfaceWithFormatFrom(surface.pixels, surface.w, surface.h, 32, surface.pitch, format));
    if (!view) return nullptr;
    const bool swapRedBlue = from == SDL_PIXELFORMAT_ABGR8888;
    // The alpha bits to keep; with 0 the top byte is cleared.
    const Uint32 kept = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    for (int y = 0; y < surface.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        if (swapRedBlue)
            for (int x = 0; x < surface.w; ++x) {
                const Uint32 v = row[x];
                // Green stays while red and blue trade places: 0x80112233 becomes 0x80332211, or
                // 0x00332211 without alpha.
                row[x] = (v & (kept | 0x0000FF00u)) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
            }
        else
            for (int x = 0; x < surface.w; ++x) row[x] &= kept | 0x00FFFFFFu;
    }
    return view;
}

} // namespace engine::sdl
