// Bloom and motion blur drawn by both renderers under the test display: each changes the world's pixels
// as it should, leaves the UI alone, and changes nothing when it is off.
#include "tests/engine/SdlWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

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

} // namespace
} // namespace engine
