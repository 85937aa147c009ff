#pragma once
// A decoded image and the decoder interface that turns downloaded bytes into one (the desktop's is
// SdlImageDecoder). Without a decoder an image download reports a data-processing error.
#include "engine/core/Result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows from the top, width * height * 4 bytes.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Result<Image> decode(std::string_view bytes) const = 0;
};

} // namespace engine
