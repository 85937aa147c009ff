#include "engine/backend/sdl/PixelPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::sdl {

namespace {

constexpr int kScale = 4;        // full pixels per small pixel, each way
constexpr int kGlowFraction = 5; // glow values carry 5 fraction bits: 255 at intensity 8 still fits 16 bits

// One box blur of radius r along rows (step 3, three channels interleaved), edges repeated.
void blurRows(const std::uint16_t* in, std::uint16_t* out, int w, int h, int r) {
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const std::uint16_t* row = in + static_cast<std::ptrdiff_t>(y) * w * 3;
        std::uint16_t* dst = out + static_cast<std::ptrdiff_t>(y) * w * 3;
        for (int c = 0; c < 3; ++c) {
            const auto at = [&](int x) -> std::uint32_t { return row[std::clamp(x, 0, w - 1) * 3 + c]; };
            std::uint32_t sum = 0;
            for (int x = -r; x <= r; ++x) sum += at(x);
            for (int x = 0; x < w; ++x) {
                dst[x * 3 + c] = static_cast<std::uint16_t>((sum * scale) >> 16);
                sum += at(x + r + 1);
                sum -= at(x - r);
            }
        }
    }
}

// The same down the columns, a row at a time, keeping one running sum per column and channel.
void blurColumns(const std::uint16_t* in, std::uint16_t* out, int w, int h, int r, std::vector<std::uint32_t>& sums) {
    const std::size_t n = static_cast<std::size_t>(w) * 3;
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    const auto row = [&](int y) { return in + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1)) * w * 3; };
    sums.assign(n, 0);
    for (int y = -r; y <= r; ++y) {
        const std::uint16_t* src = row(y);
        for (std::size_t i = 0; i < n; ++i) sums[i] += src[i];
    }
    for (int y = 0; y < h; ++y) {
        std::uint16_t* dst = out + static_cast<std::ptrdiff_t>(y) * w * 3;
        const std::uint16_t* enter = row(y + r + 1);
        const std::uint16_t* leave = row(y - r);
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<std::uint16_t>((sums[i] * scale) >> 16);
            sums[i] += enter[i];
            sums[i] -= leave[i];
        }
    }
}

// Adds a glow value (fixed point) to the low three bytes of a pixel, each saturating at 255.
inline std::uint32_t addGlow(std::uint32_t pixel, std::uint32_t g0, std::uint32_t g1, std::uint32_t g2) {
    const std::uint32_t c0 = std::min(255u, (pixel & 0xFF) + (g0 >> kGlowFraction));
    const std::uint32_t c1 = std::min(255u, ((pixel >> 8) & 0xFF) + (g1 >> kGlowFraction));
    const std::uint32_t c2 = std::min(255u, ((pixel >> 16) & 0xFF) + (g2 >> kGlowFraction));
    return (pixel & 0xFF000000u) | c0 | (c1 << 8) | (c2 << 16);
}

} // namespace

void BloomPass::apply(PixelFrame frame, const BloomSettings& settings) {
    if (frame.width < kScale || frame.height < kScale || settings.threshold >= 1 || settings.intensity <= 0) return;
    w_ = frame.width / kScale;
    h_ = frame.height / kScale;
    glow_.resize(static_cast<std::size_t>(w_) * h_ * 3);
    scratch_.resize(glow_.size());
    brightPass(frame, settings);
    blur(std::max(1, static_cast<int>(std::lround(settings.radius * static_cast<float>(h_)))));
    addBack(frame);
}

// Each small pixel averages the middle 2x2 of its 4x4 block; what lies above the threshold is stretched to
// the full range and scaled by the intensity.
void BloomPass::brightPass(PixelFrame frame, const BloomSettings& settings) {
    const int threshold = std::clamp(static_cast<int>(std::lround(settings.threshold * 255 * 4)), 0, 255 * 4);
    const float gainF = settings.intensity / (1 - std::max(0.0f, settings.threshold)) * (1 << kGlowFraction) / 4;
    const auto gain = static_cast<std::uint32_t>(std::lround(gainF * 256));
    for (int sy = 0; sy < h_; ++sy) {
        const std::uint32_t* top = frame.pixels + static_cast<std::ptrdiff_t>(sy * kScale + 1) * frame.stride;
        const std::uint32_t* bottom = top + frame.stride;
        std::uint16_t* out = glow_.data() + static_cast<std::ptrdiff_t>(sy) * w_ * 3;
        for (int sx = 0; sx < w_; ++sx) {
            const int x = sx * kScale + 1;
            const std::uint32_t p[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                const int sum = static_cast<int>(((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF) +
                                                 ((p[2] >> shift) & 0xFF) + ((p[3] >> shift) & 0xFF));
                const auto over = static_cast<std::uint32_t>(std::max(0, sum - threshold));
                out[sx * 3 + c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(65535, (over * gain) >> 8));
            }
        }
    }
}

// Two box blurs each way come close to a Gaussian at a fraction of its cost.
void BloomPass::blur(int radius) {
    std::vector<std::uint32_t> sums;
    for (int pass = 0; pass < 2; ++pass) {
        blurRows(glow_.data(), scratch_.data(), w_, h_, radius);
        blurColumns(scratch_.data(), glow_.data(), w_, h_, radius, sums);
    }
}

// Small pixel i is centred on full pixel 4i + 1.5, so the full pixels between two centres take the fixed
// weights 1/8, 3/8, 5/8, 7/8 of the right one: linear upsampling without a lookup per pixel.
void BloomPass::addBack(PixelFrame frame) const {
    std::vector<std::uint16_t> row(static_cast<std::size_t>(w_) * 3);
    for (int y = 0; y < frame.height; ++y) {
        const float fy = (static_cast<float>(y) - 1.5f) / kScale;
        const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, h_ - 1);
        const int y1 = std::min(y0 + 1, h_ - 1);
        const auto wy = static_cast<std::uint32_t>(std::clamp(std::lround((fy - static_cast<float>(y0)) * 8), 0L, 8L));
        const std::uint16_t* a = glow_.data() + static_cast<std::ptrdiff_t>(y0) * w_ * 3;
        const std::uint16_t* b = glow_.data() + static_cast<std::ptrdiff_t>(y1) * w_ * 3;
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>((a[i] * (8 - wy) + b[i] * wy) >> 3);

        std::uint32_t* px = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        const auto edge = [&](int from, int to, int i) {
            for (int x = from; x < to; ++x) px[x] = addGlow(px[x], row[i * 3], row[i * 3 + 1], row[i * 3 + 2]);
        };
        edge(0, std::min(2, frame.width), 0);
        for (int i = 0; i + 1 < w_; ++i) {
            const std::uint16_t* l = &row[static_cast<std::size_t>(i) * 3];
            const std::uint16_t* r = l + 3;
            std::uint32_t* out = px + i * kScale + 2;
            for (std::uint32_t k = 0; k < kScale; ++k) {
                const std::uint32_t wr = 2 * k + 1, wl = 8 - wr;
                out[k] = addGlow(out[k], (l[0] * wl + r[0] * wr) >> 3, (l[1] * wl + r[1] * wr) >> 3,
                                 (l[2] * wl + r[2] * wr) >> 3);
            }
        }
        edge(std::max(2, (w_ - 1) * kScale + 2), frame.width, w_ - 1);
    }
}

void MotionBlurPass::apply(PixelFrame frame, const MotionBlurSettings& settings) {
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    if (frame.width != w_ || frame.height != h_ || history_.empty()) {
        w_ = frame.width;
        h_ = frame.height;
        history_.resize(static_cast<std::size_t>(w_) * h_);
        for (int y = 0; y < h_; ++y)
            std::memcpy(&history_[static_cast<std::size_t>(y) * w_], frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride, rowBytes);
        return;
    }
    // Two bytes at a time in each 32-bit half: every byte of the pixel is blended alike.
    const auto keep = static_cast<std::uint32_t>(std::clamp(std::lround(settings.persistence * 256), 0L, 256L));
    const std::uint32_t take = 256 - keep;
    for (int y = 0; y < h_; ++y) {
        std::uint32_t* px = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        std::uint32_t* hist = &history_[static_cast<std::size_t>(y) * w_];
        for (int x = 0; x < w_; ++x) {
            const std::uint32_t c = px[x], h = hist[x];
            const std::uint32_t even = (((c & 0xFF00FFu) * take + (h & 0xFF00FFu) * keep + 0x800080u) >> 8) & 0xFF00FFu;
            const std::uint32_t odd = (((c >> 8) & 0xFF00FFu) * take + ((h >> 8) & 0xFF00FFu) * keep + 0x800080u) & 0xFF00FF00u;
            px[x] = hist[x] = even | odd;
        }
    }
}

} // namespace engine::sdl
