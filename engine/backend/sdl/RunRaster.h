#pragma once
// A sprite drawn by the CPU straight into the window's pixels. Each row is split once into runs that are
// copied (every pixel opaque) or blended; fully transparent pixels lie in no run and cost nothing, so a
// translucent sprite costs what it shows. Pixels come out as the software renderer's own blits make them:
// untinted, each colour byte is (s * a >> 8) + (d * (255 - a) >> 8), a pixel of alpha 0 leaves the frame
// as it is and one of alpha 255 replaces it; tinted, the colour and alpha are first scaled by the tint,
// then each byte is s * a / 255 + (255 - a) * d / 255.
#include "engine/backend/sdl/PixelPasses.h"
#include "engine/backend/sdl/RowCover.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

// The formats the CPU draws from and into: 32-bit pixels with the colour in the low three bytes, in the
// same order, and alpha or padding in the high byte.
inline bool colourInLowBytes(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Bytes each colour channel and the alpha are scaled by, 255 leaving them as they are.
struct Tint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool none() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

class RunRaster {
public:
    // 32-bit pixels with the colour in the low three bytes, kept by the caller for as long as this lives;
    // the high byte is their alpha when `alpha` is set, otherwise every pixel is opaque.
    RunRaster(const std::uint32_t* pixels, int width, int height, int stride, bool alpha);

    // The raster's columns `from` .. `to` (not included), placed with column `from` of its top row at
    // (x, y) of the frame; what falls outside the frame is left out.
    // Opaque pixels that `under` says a later copy paints over are left out.
    void draw(PixelFrame frame, int x, int y, int from, int to, Tint tint = {}, const RowCover* under = nullptr) const;
    // Adds to `cover` the pixels that drawing it so, untinted, copies into the frame.
    void addOpaque(RowCover& cover, PixelFrame frame, int x, int y, int from, int to) const;
    // Whether its pixels carry an alpha: only those are drawn tinted.
    bool translucent() const { return alpha_; }

private:
    struct Run {
        int begin, end;
        bool blend;
    };
    void splitRow(const std::uint32_t* row);
    // Calls `run(frame row, raster row, run, first column, end column, shift)` for each run's part that
    // lands in the frame; raster column c lands on frame column c + shift.
    template <class Visit> void visible(PixelFrame frame, int x, int y, int from, int to, Visit&& run) const;

    const std::uint32_t* pixels_;
    int width_, height_, stride_;
    bool alpha_;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> rowStart_; // row y's runs are runs_[rowStart_[y]] .. runs_[rowStart_[y + 1]]
};

} // namespace engine::sdl
