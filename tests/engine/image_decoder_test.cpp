// Downloaded pictures decode into RGBA pixels; anything else is an error, never a crash.
#include "engine/backend/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A 2x1 picture, one opaque red pixel and one half-transparent blue one, as a PNG or a JPEG.
enum class Format { Png, Jpeg };
std::string twoPixels(Format format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<Uint8*>(surface->pixels);
    const Uint8 pixels[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::copy(pixels, pixels + 8, p);
    std::string bytes(4096, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (format == Format::Png)
        IMG_SavePNG_RW(surface, out, 0);
    else
        IMG_SaveJPG_RW(surface, out, 0, 90);
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// The JPEG with its frame header claiming another size: a few hundred bytes that would make the loader
// allocate the whole claimed picture.
std::string jpegClaiming(int width, int height) {
    std::string jpeg = twoPixels(Format::Jpeg);
    const auto frame = jpeg.find("\xff\xc0");
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xff);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

TEST(SdlImageDecoder, DecodesPngAndJpegAndRefusesOtherBytes) {
    const engine::SdlImageDecoder decoder;
    auto image = decoder.decode(twoPixels(Format::Png));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

    auto jpeg = decoder.decode(twoPixels(Format::Jpeg));
    ASSERT_TRUE(jpeg) << jpeg.error();
    EXPECT_EQ(jpeg->width, 2);
    EXPECT_EQ(jpeg->height, 1);

    const std::string png = twoPixels(Format::Png);
    // "<svg" leaked in the SVG loader, and so did a JPEG header followed by "<svg" (the loader guessed
    // SVG); the JPEG claiming 5000 x 5000 was decoded whole before its size was checked (30000 x 30000
    // asked for 2.7 GB).
    const std::string jpegHeaderThenSvg = std::string("\xff\xd8\xff\xc1\x00\x08\x08\x00\x01\x00\x01\x01") + "<svg";
    for (const std::string& bad :
         {std::string(), std::string("{\"not\": \"a picture\"}"), png.substr(0, png.size() / 2), std::string("<svg"),
          jpegHeaderThenSvg, jpegClaiming(5000, 5000)}) {
        SCOPED_TRACE(bad.substr(0, 16));
        EXPECT_FALSE(decoder.decode(bad));
    }
}

} // namespace
