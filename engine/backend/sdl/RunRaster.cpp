#include "engine/backend/sdl/RunRaster.h"
#include "engine/backend/sdl/PixelLoop.h"

#include <algorithm>
#include <cstring>

namespace engine::sdl {

namespace {

// Shorter stretches of opaque or clear pixels are blended with their neighbours: the blender gives them
// the same bytes, and one run costs less than several small ones.
constexpr int kShortest = 8;

std::uint32_t alphaOf(std::uint32_t pixel) { return pixel >> 24; }

// Both bytes of each pair (bits 0-7 and 16-23) times a, divided by 256: the products fit their 16 bits.
std::uint32_t scalePairs(std::uint32_t pairs, std::uint32_t a) { return ((pairs * a) >> 8) & 0x00FF00FFu; }

PIXEL_LOOP void blendRun(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = src[i], d = dst[i], a = alphaOf(s), keep = 255 - a;
        const std::uint32_t low = scalePairs(s & 0x00FF00FFu, a) + scalePairs(d & 0x00FF00FFu, keep);
        const std::uint32_t high = scalePairs((s >> 8) & 0x00FF00FFu, a) + scalePairs((d >> 8) & 0x00FF00FFu, keep);
        // Chosen, not branched to, so the loop vectorises.
        dst[i] = a == 0 ? d : a == 255 ? s : low | (high << 8);
    }
}

std::uint32_t byteAt(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// x / 255, exactly, for every x up to 255 * 255, without a division the loops cannot vectorise.
std::uint32_t over255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Scaled by the tint, then laid over the frame with the alpha that leaves (times 255 / 255 at full alpha:
// no branch is needed for it).
PIXEL_LOOP void blendTinted(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n, Tint tint) {
    const std::uint32_t r = tint.r, g = tint.g, b = tint.b, alpha = tint.a;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = src[i], d = dst[i];
        const std::uint32_t a = over255(alphaOf(s) * alpha), keep = 255 - a;
        const auto channel = [&](int shift, std::uint32_t scale) {
            const std::uint32_t colour = over255(over255(byteAt(s, shift) * scale) * a);
            return (colour + over255(keep * byteAt(d, shift))) << shift;
        };
        dst[i] = channel(0, b) | channel(8, g) | channel(16, r);
    }
}

} // namespace

RunRaster::RunRaster(const std::uint32_t* pixels, int width, int height, int stride, bool alpha)
    : pixels_(pixels), width_(width), height_(height), stride_(stride), alpha_(alpha) {
    rowStart_.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
        if (alpha)
            splitRow(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        else if (width > 0)
            runs_.push_back({0, width, false});
    }
    rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
}

void RunRaster::splitRow(const std::uint32_t* row) {
    const auto add = [&](int begin, int end, bool blend) {
        if (blend && !runs_.empty() && runs_.back().blend && runs_.back().end == begin &&
            runs_.size() > rowStart_.back()) {
            runs_.back().end = end;
            return;
        }
        runs_.push_back({begin, end, blend});
    };
    for (int x = 0; x < width_;) {
        const std::uint32_t a = alphaOf(row[x]);
        const bool solid = a == 255, clear = a == 0;
        int end = x + 1;
        if (solid || clear)
            while (end < width_ && alphaOf(row[end]) == a) ++end;
        const bool longEnough = end - x >= kShortest || (clear && (x == 0 || end == width_));
        if (!(clear && longEnough)) add(x, end, !(solid && longEnough));
        x = end;
    }
}

template <class Visit> void RunRaster::visible(PixelFrame frame, int x, int y, int from, int to, Visit&& run) const {
    from = std::max(from, 0);
    to = std::min(to, width_);
    // Columns of the raster that land inside the frame.
    const int first = std::max(from, from - x), last = std::min(to, from + frame.width - x);
    if (first >= last) return;
    const int shift = x - from;
    for (int r = std::max(0, -y); r < height_ && y + r < frame.height; ++r)
        for (std::uint32_t i = rowStart_[r]; i < rowStart_[r + 1]; ++i) {
            const int begin = std::max(runs_[i].begin, first), end = std::min(runs_[i].end, last);
            if (begin < end) run(y + r, r, runs_[i], begin, end, shift);
        }
}

void RunRaster::draw(PixelFrame frame, int x, int y, int from, int to, Tint tint, const RowCover* under) const {
    visible(frame, x, y, from, to, [&](int row, int r, const Run& run, int begin, int end, int shift) {
        const std::uint32_t* src = pixels_ + static_cast<std::ptrdiff_t>(r) * stride_;
        std::uint32_t* dst = frame.pixels + static_cast<std::ptrdiff_t>(row) * frame.stride;
        if (!tint.none())
            blendTinted(src + begin, dst + begin + shift, end - begin, tint);
        else if (run.blend)
            blendRun(src + begin, dst + begin + shift, end - begin);
        else if (under)
            under->uncovered(row, begin + shift, end + shift, [&](int a, int b) {
                std::memcpy(dst + a, src + a - shift, static_cast<std::size_t>(b - a) * 4);
            });
        else
            std::memcpy(dst + begin + shift, src + begin, static_cast<std::size_t>(end - begin) * 4);
    });
}

void RunRaster::addOpaque(RowCover& cover, PixelFrame frame, int x, int y, int from, int to) const {
    visible(frame, x, y, from, to, [&](int row, int, const Run& run, int begin, int end, int shift) {
        if (!run.blend) cover.add(row, begin + shift, end + shift);
    });
}

} // namespace engine::sdl
