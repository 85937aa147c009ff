#include "engine/backend/sdl/PixelPasses.h"
#include "engine/backend/sdl/PixelLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The loops that the vectoriser cannot shape by itself work on whole vectors (the compiler's vector types:
// lane-wise integer arithmetic, wrapping like the scalar types). Only pointers to them cross a call, so
// their calling convention never matters.
using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));

template <class Vector, class T> void load(Vector& v, const T* from) { std::memcpy(&v, from, sizeof v); }
template <class Vector, class T> void store(T* to, const Vector& v) { std::memcpy(to, &v, sizeof v); }

// Full rows that lie between the same two small rows, each with its weight of the lower one.
struct GlowRows {
    static constexpr int kMax = 8;
    std::uint8_t* bytes[kMax];
    std::uint16_t weights[kMax];
    int count = 0;
};

// The glow of a full row is (a * (8 - w) + b * w) >> 7, for the widened small rows a and b. It is computed as
// (8a + (b - a) * w) >> 7: the difference may wrap around 16 bits, but the sum never leaves them, so it
// comes out exact with one product a value.

#if defined(__x86_64__) && defined(__GNUC__)
// The compiler's vectors have no saturating arithmetic, which the glow's addition wants: on a CPU with AVX2
// the rows take 32 bytes a step here. Returns how many bytes it did.
__attribute__((target("avx2"))) std::size_t addGlowWithAvx2(const std::uint16_t* upper, const std::uint16_t* lower,
                                                            const GlowRows& glowRows, std::size_t n) {
    // A copy the stores into the rows cannot reach, so it stays in registers.
    const GlowRows rows = glowRows;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i base[2], step[2];
        for (std::size_t half = 0; half < 2; ++half) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i + 16 * half));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i + 16 * half));
            base[half] = _mm256_slli_epi16(a, 3);
            step[half] = _mm256_sub_epi16(b, a);
        }
        for (int r = 0; r < rows.count; ++r) {
            const __m256i w = _mm256_set1_epi16(static_cast<short>(rows.weights[r]));
            __m256i glow[2];
            for (std::size_t half = 0; half < 2; ++half)
                glow[half] = _mm256_srli_epi16(_mm256_add_epi16(base[half], _mm256_mullo_epi16(step[half], w)),
                                               3 + kGlowFraction);
            // The pack saturates each glow at 255 and interleaves the halves' lanes, which the permute undoes.
            const __m256i glowBytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(glow[0], glow[1]), 0xd8);
            auto* at = reinterpret_cast<__m256i*>(rows.bytes[r] + i);
            _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), glowBytes));
        }
    }
    return i;
}

// The AVX2 loop where the CPU has it; how many bytes it did.
std::size_t addGlowFast(const std::uint16_t* upper, const std::uint16_t* lower, const GlowRows& rows, std::size_t n) {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 ? addGlowWithAvx2(upper, lower, rows, n) : 0;
}
#else
std::size_t addGlowFast(const std::uint16_t*, const std::uint16_t*, const GlowRows&, std::size_t) { return 0; }
#endif

// Adds the glow to the rows' first n bytes: what the AVX2 loop leaves, 16 bytes at a time.
PIXEL_LOOP void addGlow(const std::uint16_t* upper, const std::uint16_t* lower, const GlowRows& rows, std::size_t n) {
    constexpr std::size_t kChunk = sizeof(U8x16);
    const U16x16 white = U16x16{} + 255;
    // A whole chunk, or the row's last bytes through a chunk of their own.
    const auto addChunk = [&](std::size_t at, std::size_t count) __attribute__((always_inline)) {
        U16x16 base = {}, step = {};
        std::memcpy(&base, upper + at, count * sizeof(std::uint16_t));
        std::memcpy(&step, lower + at, count * sizeof(std::uint16_t));
        step -= base;
        base <<= 3;
        for (int r = 0; r < rows.count; ++r) {
            const U16x16 glow = (base + step * rows.weights[r]) >> (3 + kGlowFraction);
            U8x16 bytes = {};
            std::memcpy(&bytes, rows.bytes[r] + at, count);
            const U16x16 sum = __builtin_convertvector(bytes, U16x16) + glow;
            bytes = __builtin_convertvector(sum < white ? sum : white, U8x16);
            std::memcpy(rows.bytes[r] + at, &bytes, count);
        }
    };
    if (rows.count == 0) return;
    std::size_t i = addGlowFast(upper, lower, rows, n);
    for (; i + kChunk <= n; i += kChunk) addChunk(i, kChunk);
    if (i < n) addChunk(i, n - i);
}

// One box blur of radius r along a row, edges repeated: the row is first copied between r copies of its
// end pixels, so the running sums need no bounds checks.
PIXEL_LOOP void blurRow(const std::uint16_t* row, std::uint16_t* __restrict dst, int w, int r,
                        std::vector<std::uint16_t>& paddedBuffer) {
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    paddedBuffer.resize(static_cast<std::size_t>(w + 2 * r + 1) * kChannels);
    std::uint16_t* __restrict padded = paddedBuffer.data();
    for (int x = 0; x < r; ++x) {
        std::copy_n(row, kChannels, padded + x * kChannels);
        std::copy_n(row + (w - 1) * kChannels, kChannels, padded + (w + r + x) * kChannels);
    }
    std::copy_n(row + (w - 1) * kChannels, kChannels, padded + (w + 2 * r) * kChannels);
    std::copy_n(row, static_cast<std::size_t>(w) * kChannels, padded + r * kChannels);
    // The row runs as two halves side by side, a pixel of each in one vector of eight sums: the first
    // half takes the middle pixel of an odd row.
    const int half = (w + 1) / 2;
    const auto pairAt = [&](int x, U32x8& value) {
        std::uint64_t first, second;
        load(first, padded + x * kChannels);
        load(second, padded + (x + half) * kChannels);
        value = __builtin_convertvector(reinterpret_cast<U16x8>(U64x2{first, second}), U32x8);
    };
    U32x8 sum = {}, enter, leave;
    for (int x = 0; x <= 2 * r; ++x) {
        pairAt(x, enter);
        sum += enter;
    }
    const auto averages = [&] { return reinterpret_cast<U64x2>(__builtin_convertvector((sum * scale) >> 16, U16x8)); };
    for (int x = 0; x < w - half; ++x) {
        const U64x2 average = averages();
        store(dst + x * kChannels, average[0]);
        store(dst + (x + half) * kChannels, average[1]);
        pairAt(x + 2 * r + 1, enter);
        pairAt(x, leave);
        sum += enter - leave;
    }
    if (half > w - half) store(dst + (half - 1) * kChannels, averages()[0]);
}

// Small rows held in a ring of slots, the last `slots` of them: a row index past either end stands for the
// end row.
struct RowRing {
    std::uint16_t* data;
    int slots, height;
    std::size_t rowValues;
    std::uint16_t* row(int y) const {
        return data + static_cast<std::size_t>(std::clamp(y, 0, height - 1) % slots) * rowValues;
    }
};

// The same down the columns, a row at a time, keeping one running sum per column and channel: the sums
// start from the rows up to r below the first, and each output row then needs the row r + 1 below it.
PIXEL_LOOP void startColumnSums(const RowRing& in, int r, std::vector<std::uint32_t>& sumsBuffer) {
    sumsBuffer.assign(in.rowValues, 0);
    std::uint32_t* __restrict sums = sumsBuffer.data();
    for (int y = -r; y <= r; ++y) {
        const std::uint16_t* src = in.row(y);
        for (std::size_t i = 0; i < in.rowValues; ++i) sums[i] += src[i];
    }
}

PIXEL_LOOP void blurColumnRow(const RowRing& in, std::uint16_t* __restrict dst, int r, int y,
                              std::vector<std::uint32_t>& sumsBuffer) {
    const std::uint32_t scale = 65536u / static_cast<std::uint32_t>(2 * r + 1);
    std::uint32_t* __restrict sums = sumsBuffer.data();
    const std::uint16_t* enter = in.row(y + r + 1);
    const std::uint16_t* leave = in.row(y - r);
    for (std::size_t i = 0; i < in.rowValues; ++i) {
        dst[i] = static_cast<std::uint16_t>((sums[i] * scale) >> 16);
        sums[i] = sums[i] + enter[i] - leave[i];
    }
}

} // namespace

// brightRow and widen come before apply, their caller: clang builds no clones of a function already called.

// Each small pixel averages the middle 2x2 of its 4x4 block; what lies above the threshold is stretched to
// the full range and scaled by the intensity.
PIXEL_LOOP void BloomPass::brightRow(PixelFrame frame, int sy, int threshold, std::uint32_t gain) {
    const U16x8 thresholds = U16x8{} + static_cast<std::uint16_t>(threshold);
    const U32x8 maxGlow = U32x8{} + kMaxGlow;
    const U16x8 colourOnly = {0xffff, 0xffff, 0xffff, 0, 0xffff, 0xffff, 0xffff, 0};
    // The block rows' bytes are summed in pairs first; a small pixel then adds the sums of its middle two
    // pixels, its four channels at once in the 16-bit lanes of one 64-bit word (no lane exceeds 1020).
    const std::size_t blockRowBytes = static_cast<std::size_t>(w_) * kScale * kChannels;
    columns_.resize(blockRowBytes);
    std::uint16_t* __restrict columns = columns_.data();
    const auto middleOf = [&](int sx) {
        std::uint64_t left, right;
        load(left, columns + (sx * kScale + 1) * kChannels);
        load(right, columns + (sx * kScale + 2) * kChannels);
        return left + right;
    };
    const std::uint8_t* __restrict top = bytesOf(frame, sy * kScale + 1);
    const std::uint8_t* __restrict bottom = bytesOf(frame, sy * kScale + 2);
    // The next block's rows are fetched meanwhile: the bright pass reads its middle two, and the glow comes
    // back to all four soon after.
    const int nextBlock = std::min(sy + 1, h_ - 1) * kScale;
    for (std::size_t i = 0; i < blockRowBytes; i += sizeof(U8x16)) {
        if (i % 64 == 0)
            for (int row = 0; row < kScale; ++row) __builtin_prefetch(bytesOf(frame, nextBlock + row) + i);
        U8x16 t, b;
        load(t, top + i);
        load(b, bottom + i);
        store(columns + i, __builtin_convertvector(t, U16x16) + __builtin_convertvector(b, U16x16));
    }
    std::uint16_t* __restrict out = bright_.data();
    // Two small pixels at a time, or the last one alone.
    const auto glowOf = [&](int sx, int count) __attribute__((always_inline)) {
        const auto sum = reinterpret_cast<U16x8>(U64x2{middleOf(sx), count == 2 ? middleOf(sx + 1) : 0});
        const U16x8 over = sum - (sum < thresholds ? sum : thresholds);
        U32x8 glow = (__builtin_convertvector(over, U32x8) * gain) >> 8;
        glow = glow < maxGlow ? glow : maxGlow;
        const U16x8 values = __builtin_convertvector(glow, U16x8) & colourOnly;
        std::memcpy(out + sx * kChannels, &values, static_cast<std::size_t>(count) * kChannels * 2);
    };
    int sx = 0;
    for (; sx + 2 <= w_; sx += 2) glowOf(sx, 2);
    if (sx < w_) glowOf(sx, 1);
}

// Small row `sy` at the full width. Small pixel i is centred on full pixel 4i + 1.5, so the full pixels
// between two centres take the fixed weights 1/8, 3/8, 5/8, 7/8 of the right one.
PIXEL_LOOP void BloomPass::widen(int sy, std::vector<std::uint16_t>& out, int width) {
    out.resize(static_cast<std::size_t>(width) * kChannels);
    const std::uint16_t* __restrict row = glowRow(sy);
    std::uint16_t* __restrict wide = out.data();
    const int w = w_;
    const auto fill = [&](int from, int to, int i) {
        for (int x = from; x < to; ++x) std::copy_n(row + i * kChannels, kChannels, wide + x * kChannels);
    };
    fill(0, std::min(2, width), 0);
    // The four full pixels between two centres are one vector; no weighted sum exceeds 16 bits.
    const U16x8 leftWeights[2] = {{7, 7, 7, 7, 5, 5, 5, 5}, {3, 3, 3, 3, 1, 1, 1, 1}};
    const U16x8 rightWeights[2] = {{1, 1, 1, 1, 3, 3, 3, 3}, {5, 5, 5, 5, 7, 7, 7, 7}};
    for (int i = 0; i + 1 < w; ++i) {
        std::uint16_t* dst = wide + (i * kScale + 2) * kChannels;
        std::uint64_t left, right;
        load(left, row + i * kChannels);
        load(right, row + (i + 1) * kChannels);
        const U16x8 lefts = reinterpret_cast<U16x8>(U64x2{left, left});
        const U16x8 rights = reinterpret_cast<U16x8>(U64x2{right, right});
        for (int half = 0; half < 2; ++half)
            store(dst + half * 8, (lefts * leftWeights[half] + rights * rightWeights[half]) >> 3);
    }
    fill(std::max(2, (w - 1) * kScale + 2), width, w - 1);
}

// The passes go down the frame together, a small row at a time, so that each full row is still in the cache
// when the glow comes back to it: the bright pass reads a small row's block before any of its rows gets
// its glow, which needs the blurred small rows below it.
void BloomPass::apply(PixelFrame frame, const BloomSettings& settings) {
    if (frame.width < kScale || frame.height < kScale || settings.threshold >= 1 || settings.intensity <= 0) return;
    w_ = frame.width / kScale;
    h_ = frame.height / kScale;
    const std::size_t rowValues = static_cast<std::size_t>(w_) * kChannels;
    const int threshold = std::clamp(static_cast<int>(std::lround(settings.threshold * 255 * 4)), 0, 255 * 4);
    const float gainF = settings.intensity / (1 - std::max(0.0f, settings.threshold)) * (1 << kGlowFraction) / 4;
    const auto gain = static_cast<std::uint32_t>(std::lround(gainF * 256));
    const int radius = std::max(1, static_cast<int>(std::lround(settings.radius * static_cast<float>(h_))));
    // The column blur's window needs 2r + 2 rows blurred along; the adding back, the two small rows the
    // current full rows lie between while the next one is blurred down.
    bright_.resize(rowValues);
    const int alongSlots = std::min(h_, 2 * radius + 2);
    scratch_.resize(rowValues * alongSlots);
    glow_.resize(rowValues * kGlowSlots);
    const RowRing along{scratch_.data(), alongSlots, h_, rowValues};
    nextRow_ = 0;
    above_ = below_ = -1;
    int blurred = 0;
    for (int sy = 0; sy < h_; ++sy) {
        brightRow(frame, sy, threshold, gain);
        // One box blur each way: the linear upsampling rounds off its edges.
        blurRow(bright_.data(), along.row(sy), w_, radius, padded_);
        if (sy == std::min(radius, h_ - 1)) startColumnSums(along, radius, sums_);
        for (; blurred < h_ && std::min(blurred + radius + 1, h_ - 1) <= sy; ++blurred) {
            blurColumnRow(along, glowRow(blurred), radius, blurred, sums_);
            addBack(frame, blurred + 1);
        }
    }
}

std::uint16_t* BloomPass::glowRow(int sy) {
    return glow_.data() + static_cast<std::size_t>(sy % kGlowSlots) * w_ * kChannels;
}

// Each full row lies between two widened small rows; the glow is their blend, added with saturation.
// The full rows from the next one on whose lower small row is among the first `readyRows` blurred ones.
void BloomPass::addBack(PixelFrame frame, int readyRows) {
    const std::size_t n = static_cast<std::size_t>(frame.width) * kChannels;
    GlowRows rows;
    for (; nextRow_ < frame.height; ++nextRow_) {
        const float fy = (static_cast<float>(nextRow_) - 1.5f) / kScale;
        const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, h_ - 1);
        const int y1 = std::min(y0 + 1, h_ - 1);
        if (y1 >= readyRows) break;
        const auto wy = static_cast<std::uint16_t>(std::clamp(std::lround((fy - static_cast<float>(y0)) * 8), 0L, 8L));
        if (rows.count == GlowRows::kMax || (rows.count > 0 && (y0 != above_ || y1 != below_))) {
            addGlow(upper_.data(), lower_.data(), rows, n);
            rows.count = 0;
        }
        if (y0 != above_) {
            if (y0 == below_) {
                std::swap(upper_, lower_);
            } else {
                widen(y0, upper_, frame.width);
            }
            above_ = y0;
            below_ = -1;
        }
        if (y1 != below_) {
            widen(y1, lower_, frame.width);
            below_ = y1;
        }
        rows.bytes[rows.count] = bytesOf(frame, nextRow_);
        rows.weights[rows.count] = wy;
        ++rows.count;
    }
    addGlow(upper_.data(), lower_.data(), rows, n);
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
