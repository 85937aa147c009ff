#include "engine/backend/sdl/SdlImageDecoder.h"

#include "engine/backend/sdl/PictureSize.h"
#include "engine/backend/sdl/SdlHandles.h"

#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {
// Far beyond any avatar or badge the backend serves; refuses decompression bombs.
constexpr int kMaxSide = 4096;
} // namespace

Result<Image> SdlImageDecoder::decode(std::string_view bytes) const {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return Error{"picture too large"};
    // Bytes from the network go only to the PNG and JPEG loaders, and only when the header's size is sane:
    // the other loaders (SVG above all) leak or worse on malformed input, and a loader allocates the
    // declared size before it decodes a pixel.
    const auto declared = declaredPictureSize(bytes);
    if (!declared) return Error{"not a PNG or JPEG picture"};
    if (declared->width > kMaxSide || declared->height > kMaxSide) return Error{"picture too large"};
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return Error{SDL_GetError()};
    // The format's own loader: IMG_Load would guess again and may still pick another one.
    sdl::SdlPtr<SDL_Surface> loaded(declared->format == PictureSize::Format::Png ? IMG_LoadPNG_RW(source)
                                                                                 : IMG_LoadJPG_RW(source));
    SDL_RWclose(source);
    if (!loaded) return Error{std::string("not a picture: ") + IMG_GetError()};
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
