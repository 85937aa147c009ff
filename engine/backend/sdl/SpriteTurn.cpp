/*
 * Mirrors a surface, flips it upside down or does both for a half turn, overwriting its own pixels
 * while it is locked.
 */
#include "engine/backend/sdl/SpriteTurn.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine::sdl {

namespace {

Uint8* row(SDL_Surface& surface, int y) { return static_cast<Uint8*>(surface.pixels) + y * surface.pitch; }

// Swaps whole pixels from both ends inwards, keeping the byte order within each; the middle one of
// an odd width stays put.
void mirrorRow(Uint8* pixels, int width, int bytes) {
    for (int l = 0, r = width - 1; l < r; ++l, --r)
        std::swap_ranges(pixels + l * bytes, pixels + (l + 1) * bytes, pixels + r * bytes);
}

} // namespace

bool turnInPlace(SDL_Surface& surface, SpriteTurn turn) {
    if (turn == SpriteTurn::None) return true;
    if (SDL_LockSurface(&surface) != 0) return false;
    const int bytes = surface.format->BytesPerPixel;
    // Only the pixels' bytes, without the padding that `pitch` may add to a row.
    const std::size_t rowBytes = static_cast<std::size_t>(surface.w) * bytes;
    // A half turn is the rows upside down, each mirrored.
    if (turn != SpriteTurn::UpsideDown)
        for (int y = 0; y < surface.h; ++y) mirrorRow(row(surface, y), surface.w, bytes);
    // With 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays.
    if (turn != SpriteTurn::Mirror) {
        std::vector<Uint8> spare(rowBytes);
        for (int top = 0, bottom = surface.h - 1; top < bottom; ++top, --bottom) {
            std::memcpy(spare.data(), row(surface, top), rowBytes);
            std::memcpy(row(surface, top), row(surface, bottom), rowBytes);
            std::memcpy(row(surface, bottom), spare.data(), rowBytes);
        }
    }
    SDL_UnlockSurface(&surface);
    return true;
}

} // namespace engine::sdl
