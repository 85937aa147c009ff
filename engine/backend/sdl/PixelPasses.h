#pragma once
// The post effects as passes of the CPU over a frame's pixels, for the software renderer. A pixel is 32
// bits: its low three bytes are the colour channels, in any order (each is treated alike); its high byte
// (padding or alpha) is carried along.
#include "engine/render/PostProcess.h"

#include <cstdint>
#include <vector>

namespace engine::sdl {

struct PixelFrame {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0; // pixels from one row to the next
};

// Adds a soft glow around what is brighter than the threshold: a bright pass at a quarter of the size,
// a box blur there, then added back with linear upsampling.
class BloomPass {
public:
    void apply(PixelFrame frame, const BloomSettings& settings);

private:
    void brightRow(PixelFrame frame, int sy, int threshold, std::uint32_t gain);
    void widen(int sy, std::vector<std::uint16_t>& out, int width);
    void addBack(PixelFrame frame, int readyRows);
    std::uint16_t* glowRow(int sy);

    int w_ = 0, h_ = 0;
    // Four fixed-point values a small pixel (the glow of each byte), already times the intensity: the last
    // small rows blurred along, and the last three blurred down too.
    static constexpr int kGlowSlots = 3;
    std::vector<std::uint16_t> scratch_, glow_;
    // Working rows, kept between frames: the summed row pair and the small row of the bright pass, a padded
    // row and the running sums of the blur, the two small rows at the full width that the current full rows
    // lie between.
    std::vector<std::uint16_t> columns_, bright_, padded_, upper_, lower_;
    std::vector<std::uint32_t> sums_;
    // The next full row to get its glow, and the small rows held widened.
    int nextRow_ = 0, above_ = -1, below_ = -1;
};

// Blends each frame over the ones before it: what is shown becomes the trail the next frame is laid over.
class MotionBlurPass {
public:
    void apply(PixelFrame frame, const MotionBlurSettings& settings);
    // The next frame starts a new trail (after the effect was off, or the size changed).
    void reset() { history_.clear(); }

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint32_t> history_;
};

} // namespace engine::sdl
