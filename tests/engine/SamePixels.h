#pragma once
// Whether two 32-bit surfaces of the same size hold the same pixels, whatever their rows' padding.
#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace engine::testing_window {

inline bool samePixels(const SDL_Surface& a, const SDL_Surface& b) {
    for (int y = 0; y < a.h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch, static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    return true;
}

} // namespace engine::testing_window
