#include "engine/backend/sdl/SdlImageDecoder.h"

#include "engine/backend/sdl/SdlHandles.h"

#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {
// Far beyond any avatar or badge the backend serves; refuses decompression bombs.
constexpr int kMaxSide = 4096;
} // namespace

Result<Image> SdlImageDecoder::decode(std::string_view bytes) const {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return Error{"no image data"};
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return Error{SDL_GetError()};
    // Bytes from the network go only to the PNG and JPEG loaders: the others (SVG above all) leak or worse
    // on malformed input, and no download needs them.
    if (!IMG_isPNG(source) && !IMG_isJPG(source)) {
        SDL_RWclose(source);
        return Error{"not a PNG or JPEG picture"};
    }
    sdl::SdlPtr<SDL_Surface> loaded(IMG_Load_RW(source, 1));
    if (!loaded) return Error{std::string("not a picture: ") + IMG_GetError()};
    if (loaded->w > kMaxSide || loaded->h > kMaxSide) return Error{"picture too large"};
    sdl::SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Error{SDL_GetError()};
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    image.rgba.resize(rowBytes * static_cast<std::size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + rowBytes * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    rowBytes);
    return image;
}

} // namespace engine
