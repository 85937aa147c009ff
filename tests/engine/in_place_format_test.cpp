// Pixels rearranged in place match SDL's own conversion byte for byte, so the sprite cache and the screen
// hold the same bytes whichever way a raster was made ready.
#include "engine/backend/sdl/InPlaceFormat.h"
#include "tests/engine/SamePixels.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using engine::testing_window::samePixels;

using engine::sdl::convertInPlace;
using engine::sdl::SdlPtr;

// Every byte random, alpha included, in rows padded past their pixels.
SdlPtr<SDL_Surface> noise(Uint32 format) {
    SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, format));
    std::mt19937 random(11);
    auto* bytes = static_cast<Uint8*>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) bytes[i] = static_cast<Uint8>(random());
    return s;
}

TEST(InPlaceFormat, MatchesSdlsConversionForEachPairItTakes) {
    const struct {
        Uint32 from, to;
    } cases[] = {{SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888},
                 {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888},
                 {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},
                 {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetPixelFormatName(c.from)) + " into " + SDL_GetPixelFormatName(c.to));
        const SdlPtr<SDL_Surface> source = noise(c.from);
        const SdlPtr<SDL_Surface> expected(SDL_ConvertSurfaceFormat(source.get(), c.to, 0));
        ASSERT_TRUE(expected);
        const SdlPtr<SDL_Surface> view = convertInPlace(*source, c.to);
        ASSERT_TRUE(view);
        EXPECT_EQ(c.to, view->format->format);
        EXPECT_EQ(source->pixels, view->pixels) << "the same pixels, not a copy";
        EXPECT_TRUE(samePixels(*expected, *view));
    }
}

TEST(InPlaceFormat, LeavesAPairItDoesNotTakeUntouched) {
    const SdlPtr<SDL_Surface> source = noise(SDL_PIXELFORMAT_ABGR8888);
    const SdlPtr<SDL_Surface> before = noise(SDL_PIXELFORMAT_ABGR8888);
    EXPECT_FALSE(convertInPlace(*source, SDL_PIXELFORMAT_BGR888));
    EXPECT_TRUE(samePixels(*before, *source));
}

} // namespace
