/*
 * Reads a picture's width and height from its PNG or JPEG header without decoding it. Each
 * format's reader checks its own signature and returns nothing when the bytes are not its own or
 * end too early.
 */
#include "engine/backend/sdl/PictureSize.h"

#include <cstddef>
#include <cstdint>

namespace engine {

namespace {

// Does no bounds check: callers make sure that at + count lies within the bytes. Up to four bytes
// fit the result.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The signature, then the IHDR chunk, which must come first: length, "IHDR", width, height.
std::optional<PictureSize> pngSize(std::string_view bytes) {
    // 24 bytes reach just past the height: 8 of signature, then 4 each for length, type, width and
    // height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
    // Larger values would not fit the int fields.
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PictureSize{PictureSize::Format::Png, static_cast<int>(width), static_cast<int>(height)};
}

// Markers up to the first start-of-frame, which holds the height and the width.
std::optional<PictureSize> jpegSize(std::string_view bytes) {
    if (bytes.size() < 4 || bytes.substr(0, 2) != "\xff\xd8") return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xff) return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return std::nullopt; // the data starts with no frame yet
        const std::size_t length = bigEndian(bytes, at + 2, 2);
        // C4, C8 and CC lie in the same range but do not start a frame.
        const bool startOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            // The fields read end 9 bytes after the marker's start: marker 2, length 2, precision
            // 1, height 2, width 2.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            return PictureSize{PictureSize::Format::Jpeg, static_cast<int>(bigEndian(bytes, at + 7, 2)),
                               static_cast<int>(bigEndian(bytes, at + 5, 2))};
        }
        // The length counts its own two bytes, so less than 2 is malformed.
        if (length < 2) return std::nullopt;
        // The marker's two bytes come on top: a length of 16 moves on by 18.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureSize> declaredPictureSize(std::string_view bytes) {
    if (auto size = pngSize(bytes)) return size;
    return jpegSize(bytes);
}

} // namespace engine
