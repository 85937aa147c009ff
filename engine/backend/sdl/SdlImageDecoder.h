#pragma once
// Decodes downloaded pictures (PNG and JPEG; other formats are refused) into RGBA pixels.
#include "engine/platform/Image.h"

namespace engine {

class SdlImageDecoder final : public ImageDecoder {
public:
    Result<Image> decode(std::string_view bytes) const override;
};

} // namespace engine
