#pragma once
// The width and height a PNG or JPEG declares in its header, read before any pixel is decoded, so a small
// file that claims a huge picture is refused before the loader allocates for it.
#include <optional>
#include <string_view>

namespace engine {

struct PictureSize {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    int width = 0;
    int height = 0;
};

// Empty when the bytes are neither a PNG nor a JPEG with a readable size.
std::optional<PictureSize> declaredPictureSize(std::string_view bytes);

} // namespace engine
