// Downloaded pictures: any bytes through the decoder, whose pixels must match the size it reports.
#include "engine/backend/sdl/SdlImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::SdlImageDecoder decoder;
    auto image = decoder.decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image && image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) std::abort();
    return 0;
}
