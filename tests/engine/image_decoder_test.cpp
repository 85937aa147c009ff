// Downloaded pictures decode into RGBA pixels; anything else is an error, never a crash.
#include "engine/backend/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A 2x1 PNG: one opaque red pixel, one half-transparent blue one.
std::string twoPixelPng() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<Uint8*>(surface->pixels);
    const Uint8 pixels[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::copy(pixels, pixels + 8, p);
    std::string png(4096, '\0');
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    IMG_SavePNG_RW(surface, out, 0);
    png.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return png;
}

TEST(SdlImageDecoder, DecodesAPictureAndRefusesOtherBytes) {
    const engine::SdlImageDecoder decoder;
    auto image = decoder.decode(twoPixelPng());
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

    const std::string png = twoPixelPng();
    // "<svg" leaked in the SVG loader: only PNG and JPEG bytes reach a loader.
    for (const std::string& bad : {std::string(), std::string("{\"not\": \"a picture\"}"), png.substr(0, png.size() / 2),
                                   std::string("<svg")}) {
        SCOPED_TRACE(bad.size());
        EXPECT_FALSE(decoder.decode(bad));
    }
}

} // namespace
