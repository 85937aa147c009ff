#include "engine/backend/sdl/PixelPasses.h"
#include "engine/backend/sdl/PixelLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine::sdl {

namespace {

constexpr int kScale = 4;    // full pixels per small pixel, each way
constexpr int kChannels = 4; // the glow keeps the pixel's four bytes, the fourth always 0
// Glow values carry 4 fraction bits and stop at 8191 (twice full white), so eight times one still fits in
// 16 bits for the upsampling's weights.
constexpr int kGlowFraction = 4;
constexpr std::uint32_t kMaxGlow = 8191;

std::uint8_t* bytesOf(PixelFrame frame, int y) {
    return reinterpret_cast<std::uint8_t*>(frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride);
}

// One box blur of radius r along rows, edges repeated: each row is first copied between r copies of its
// end pixels, so the running sums need no bounds checks.
PIXEL_LOOP void blurRows(const std::uint16_t* in, std::uint16_t* __restrict out, int w, int h, int r,
                         std::vector<std::uint16_t>& paddedBuffer) {
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    paddedBuffer.resize(static_cast<std::size_t>(w + 2 * r + 1) * kChannels);
    std::uint16_t* __restrict padded = paddedBuffer.data();
    for (int y = 0; y < h; ++y) {
        const std::uint16_t* row = in + static_cast<std::ptrdiff_t>(y) * w * kChannels;
        std::uint16_t* dst = out + static_cast<std::ptrdiff_t>(y) * w * kChannels;
        for (int x = 0; x < r; ++x) {
            std::copy_n(row, kChannels, padded + x * kChannels);
            std::copy_n(row + (w - 1) * kChannels, kChannels, padded + (w + r + x) * kChannels);
        }
        std::copy_n(row + (w - 1) * kChannels, kChannels, padded + (w + 2 * r) * kChannels);
        std::copy_n(row, static_cast<std::size_t>(w) * kChannels, padded + r * kChannels);
        std::uint32_t sum[kChannels] = {};
        for (int x = 0; x <= 2 * r; ++x)
            for (int c = 0; c < kChannels; ++c) sum[c] += padded[x * kChannels + c];
        for (int x = 0; x < w; ++x) {
            const std::uint16_t* enter = padded + (x + 2 * r + 1) * kChannels;
            const std::uint16_t* leave = padded + x * kChannels;
            for (int c = 0; c < kChannels; ++c) {
                dst[x * kChannels + c] = static_cast<std::uint16_t>((sum[c] * scale) >> 16);
                sum[c] = sum[c] + enter[c] - leave[c];
            }
        }
    }
}

// The same down the columns, a row at a time, keeping one running sum per column and channel.
PIXEL_LOOP void blurColumns(const std::uint16_t* in, std::uint16_t* __restrict out, int w, int h, int r,
                            std::vector<std::uint32_t>& sumsBuffer) {
    const std::size_t n = static_cast<std::size_t>(w) * kChannels;
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    const auto row = [&](int y) { return in + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1)) * w * kChannels; };
    sumsBuffer.assign(n, 0);
    std::uint32_t* __restrict sums = sumsBuffer.data();
    for (int y = -r; y <= r; ++y) {
        const std::uint16_t* src = row(y);
        for (std::size_t i = 0; i < n; ++i) sums[i] += src[i];
    }
    for (int y = 0; y < h; ++y) {
        std::uint16_t* __restrict dst = out + static_cast<std::ptrdiff_t>(y) * w * kChannels;
        const std::uint16_t* enter = row(y + r + 1);
        const std::uint16_t* leave = row(y - r);
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<std::uint16_t>((sums[i] * scale) >> 16);
            sums[i] = sums[i] + enter[i] - leave[i];
        }
    }
}

} // namespace

void BloomPass::apply(PixelFrame frame, const BloomSettings& settings) {
    if (frame.width < kScale || frame.height < kScale || settings.threshold >= 1 || settings.intensity <= 0) return;
    w_ = frame.width / kScale;
    h_ = frame.height / kScale;
    glow_.resize(static_cast<std::size_t>(w_) * h_ * kChannels);
    scratch_.resize(glow_.size());
    brightPass(frame, settings);
    blur(std::max(1, static_cast<int>(std::lround(settings.radius * static_cast<float>(h_)))));
    addBack(frame);
}

// Each small pixel averages the middle 2x2 of its 4x4 block; what lies above the threshold is stretched to
// the full range and scaled by the intensity.
PIXEL_LOOP void BloomPass::brightPass(PixelFrame frame, const BloomSettings& settings) {
    const int threshold = std::clamp(static_cast<int>(std::lround(settings.threshold * 255 * 4)), 0, 255 * 4);
    const float gainF = settings.intensity / (1 - std::max(0.0f, settings.threshold)) * (1 << kGlowFraction) / 4;
    const auto gain = static_cast<std::uint32_t>(std::lround(gainF * 256));
    for (int sy = 0; sy < h_; ++sy) {
        const std::uint8_t* __restrict top = bytesOf(frame, sy * kScale + 1) + kChannels;
        const std::uint8_t* __restrict bottom = bytesOf(frame, sy * kScale + 2) + kChannels;
        std::uint16_t* __restrict out = glow_.data() + static_cast<std::ptrdiff_t>(sy) * w_ * kChannels;
        for (int sx = 0; sx < w_; ++sx) {
            const std::uint8_t* t = top + sx * kScale * kChannels;
            const std::uint8_t* b = bottom + sx * kScale * kChannels;
            for (int c = 0; c < kChannels; ++c) {
                const int sum = t[c] + b[c] + t[c + kChannels] + b[c + kChannels];
                const auto over = static_cast<std::uint32_t>(std::max(0, sum - threshold));
                out[sx * kChannels + c] = static_cast<std::uint16_t>(std::min(kMaxGlow, (over * gain) >> 8));
            }
            out[sx * kChannels + kChannels - 1] = 0;
        }
    }
}

// One box blur each way: the linear upsampling rounds off its edges.
void BloomPass::blur(int radius) {
    blurRows(glow_.data(), scratch_.data(), w_, h_, radius, padded_);
    blurColumns(scratch_.data(), glow_.data(), w_, h_, radius, sums_);
}

// Small row `sy` at the full width. Small pixel i is centred on full pixel 4i + 1.5, so the full pixels
// between two centres take the fixed weights 1/8, 3/8, 5/8, 7/8 of the right one.
PIXEL_LOOP void BloomPass::widen(int sy, std::vector<std::uint16_t>& out, int width) const {
    out.resize(static_cast<std::size_t>(width) * kChannels);
    const std::uint16_t* row = glow_.data() + static_cast<std::ptrdiff_t>(sy) * w_ * kChannels;
    const auto fill = [&](int from, int to, int i) {
        for (int x = from; x < to; ++x)
            std::copy_n(row + i * kChannels, kChannels, &out[static_cast<std::size_t>(x) * kChannels]);
    };
    fill(0, std::min(2, width), 0);
    for (int i = 0; i + 1 < w_; ++i) {
        const std::uint16_t* l = row + i * kChannels;
        const std::uint16_t* r = l + kChannels;
        std::uint16_t* dst = &out[static_cast<std::size_t>(i * kScale + 2) * kChannels];
        for (int k = 0; k < kScale; ++k)
            for (int c = 0; c < kChannels; ++c)
                dst[k * kChannels + c] = static_cast<std::uint16_t>((l[c] * (7 - 2 * k) + r[c] * (2 * k + 1)) >> 3);
    }
    fill(std::max(2, (w_ - 1) * kScale + 2), width, w_ - 1);
}

// Each full row lies between two widened small rows; the glow is their blend, added with saturation.
PIXEL_LOOP void BloomPass::addBack(PixelFrame frame) {
    int above = -1, below = -1;
    for (int y = 0; y < frame.height; ++y) {
        const float fy = (static_cast<float>(y) - 1.5f) / kScale;
        const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, h_ - 1);
        const int y1 = std::min(y0 + 1, h_ - 1);
        const auto wy = static_cast<std::uint16_t>(std::clamp(std::lround((fy - static_cast<float>(y0)) * 8), 0L, 8L));
        if (y0 != above) {
            if (y0 == below) {
                std::swap(upper_, lower_);
            } else {
                widen(y0, upper_, frame.width);
            }
            above = y0;
            below = -1;
        }
        if (y1 != below) {
            widen(y1, lower_, frame.width);
            below = y1;
        }
        const std::uint16_t* __restrict a = upper_.data();
        const std::uint16_t* __restrict b = lower_.data();
        std::uint8_t* __restrict px = bytesOf(frame, y);
        const std::uint16_t wa = static_cast<std::uint16_t>(8 - wy);
        const std::size_t n = upper_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto glow =
                static_cast<std::uint16_t>(static_cast<std::uint16_t>(a[i] * wa + b[i] * wy) >> (3 + kGlowFraction));
            const auto sum = static_cast<std::uint16_t>(px[i] + glow);
            px[i] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
        }
    }
}

PIXEL_LOOP void MotionBlurPass::apply(PixelFrame frame, const MotionBlurSettings& settings) {
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    if (frame.width != w_ || frame.height != h_ || history_.empty()) {
        w_ = frame.width;
        h_ = frame.height;
        history_.resize(static_cast<std::size_t>(w_) * h_);
        for (int y = 0; y < h_; ++y)
            std::memcpy(&history_[static_cast<std::size_t>(y) * w_],
                        frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride, rowBytes);
        return;
    }
    const auto keep = static_cast<std::uint32_t>(std::clamp(std::lround(settings.persistence * 256), 0L, 256L));
    const std::uint32_t take = 256 - keep;
    for (int y = 0; y < h_; ++y) {
        std::uint8_t* __restrict px = bytesOf(frame, y);
        auto* __restrict hist = reinterpret_cast<std::uint8_t*>(&history_[static_cast<std::size_t>(y) * w_]);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const auto out = static_cast<std::uint8_t>((px[i] * take + hist[i] * keep + 128) >> 8);
            px[i] = out;
            hist[i] = out;
        }
    }
}

} // namespace engine::sdl
