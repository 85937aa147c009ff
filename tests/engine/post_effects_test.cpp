// Bloom and motion blur drawn by both renderers under the test display: each changes the world's pixels
// as it should, leaves the UI alone, and changes nothing when it is off. The software renderer's passes
// also keep giving exactly the pixels they gave when these values were taken, for any frame size and stride.
#include "engine/backend/sdl/PixelPasses.h"
#include "tests/engine/SdlWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

using namespace testing_window;

constexpr BloomSettings kBloom{.threshold = 0.7f, .intensity = 1, .radius = 0.05f};
constexpr MotionBlurSettings kMotionBlur{.persistence = 0.6f};

struct Renderer {
    const char* name;
    bool accelerated;
};
constexpr Renderer kRenderers[] = {{"software", false}, {"accelerated", true}};

// A window of the asked renderer; none (and a note) where the display has no GL.
std::unique_ptr<Window> open(const Renderer& r) {
    auto w = std::make_unique<Window>(r.accelerated);
    if (w->window && w->window->accelerated() != r.accelerated) {
        std::printf("no %s renderer on this display: not tested\n", r.name);
        return nullptr;
    }
    return w;
}

// A white square in the world at `worldX` and, when `withUi`, one in the UI at x = 20, on black.
RenderList squares(float worldX, PostEffects effects, bool withUi = true) {
    RenderList list;
    list.commands.push_back(command(Kind::Rect, "", worldX, 80, 40, 40, {1, 1, 1, 1}));
    list.worldCommands = 1;
    if (withUi) list.commands.push_back(command(Kind::Rect, "", 20, 80, 40, 40, {1, 1, 1, 1}));
    list.effects = effects;
    return list;
}

int red(const Shot& shot, int x, int y) { return pixel(shot.surface, x, y).r; }

TEST(PostEffects, BloomGlowsAroundBrightWorldPixelsOnly) {
    for (const Renderer& r : kRenderers) {
        SCOPED_TRACE(r.name);
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "bloom on" : "bloom off");
            const auto w = open(r);
            if (!w) break;
            ASSERT_TRUE(w->window);
            w->window->present(squares(140, {.bloom = on ? std::optional(kBloom) : std::nullopt, .motionBlur = {}}));
            const Shot shot(*w);
            ASSERT_TRUE(shot.surface);
            EXPECT_EQ(255, red(shot, 160, 100)) << "the square itself";
            if (on)
                EXPECT_GT(red(shot, 186, 100), 12) << "beside the world's square";
            else
                EXPECT_EQ(0, red(shot, 186, 100)) << "beside the world's square";
            EXPECT_EQ(0, red(shot, 66, 100)) << "beside the UI's square";
            EXPECT_EQ(0, red(shot, 300, 10)) << "far from both";
        }
    }
}

TEST(PostEffects, MotionBlurLeavesATrailOfEarlierFrames) {
    for (const Renderer& r : kRenderers) {
        SCOPED_TRACE(r.name);
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "motion blur on" : "motion blur off");
            const auto w = open(r);
            if (!w) break;
            ASSERT_TRUE(w->window);
            const PostEffects effects{.bloom = {}, .motionBlur = on ? std::optional(kMotionBlur) : std::nullopt};
            w->window->present(squares(140, effects));
            w->window->present(squares(240, effects, false));
            const Shot shot(*w);
            ASSERT_TRUE(shot.surface);
            const int trail = red(shot, 160, 100), now = red(shot, 260, 100);
            if (on) {
                EXPECT_GT(trail, 40) << "where the square was";
                EXPECT_LT(trail, now) << "the trail fades behind the square";
            } else {
                EXPECT_EQ(0, trail) << "where the square was";
                EXPECT_EQ(255, now);
            }
            EXPECT_EQ(0, red(shot, 40, 100)) << "the UI leaves no trail";
        }
    }
}

// A hash of every byte of the frame, the stride's padding too.
std::uint64_t hashOf(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t hash = 1469598103934665603u;
    for (const std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((p >> (8 * b)) & 0xff)) * 1099511628211u;
    return hash;
}

// A frame of noise (every byte and channel alike) from the given seed.
std::vector<std::uint32_t> noise(int stride, int height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * height);
    for (std::uint32_t& p : pixels) p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

TEST(PostEffects, ThePixelPassesGiveTheirKnownPixels) {
    struct Case {
        int width, height, stride;
        BloomSettings bloom; // threshold, intensity, radius
        std::uint64_t bloomed, blurred;
    };
    // The level's size and bloom, sizes that are no multiple of 4 with padded rows, one small pixel, a
    // threshold so close to 1 that the gain's products wrap, and a blur wider than the frame.
    const Case cases[] = {
        {1920, 1080, 1920, {0.8f, 0.6f, 0.02f}, 0x3855ca02e1fcb723u, 0x4840bcef9e6be788u},
        {37, 23, 41, {0.3f, 2.5f, 0.4f}, 0xa930f5c7ed84da9bu, 0xfd72bcbd5f03664du},
        {5, 4, 5, {-0.5f, 1, 0}, 0x15b3560e64f5d9a3u, 0x5dc5467b83993705u},
        {250, 67, 253, {0.9999f, 40, 0.08f}, 0xd5e72a8c8552b874u, 0xaf6b66645ac98a05u},
        {130, 9, 130, {0.6f, 900, 1.5f}, 0x03a47d3164085957u, 0x5c183a2e24b597b5u},
    };
    // One pass of each for all the sizes, as a window keeps them when it is resized.
    sdl::BloomPass bloom;
    sdl::MotionBlurPass motion;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stride " << c.stride);
        std::vector<std::uint32_t> frame = noise(c.stride, c.height, 7);
        bloom.apply({frame.data(), c.width, c.height, c.stride}, c.bloom);
        EXPECT_EQ(c.bloomed, hashOf(frame)) << "bloom";
        std::vector<std::uint32_t> first = noise(c.stride, c.height, 8), second = noise(c.stride, c.height, 9);
        motion.apply({first.data(), c.width, c.height, c.stride}, kMotionBlur);
        motion.apply({second.data(), c.width, c.height, c.stride}, kMotionBlur);
        EXPECT_EQ(c.blurred, hashOf(second)) << "motion blur";
    }
}

} // namespace
} // namespace engine
