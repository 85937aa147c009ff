// Run record files: decoding any bytes, once as given and once with a checksum that matches (so the
// fuzzer gets past it to the fields and the frame stream), then reading back the frames of what decoded.
#include "replay/ByteCodec.h"
#include "replay/FrameStream.h"
#include "replay/RecordCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Enough frames to reach every entry of a small input; a record may claim millions of quiet ones.
constexpr std::uint32_t kFramesPlayed = 4096;

void decodeAndPlay(std::span<const std::uint8_t> bytes) {
    auto record = quorzy::replay::decodeRecord(bytes);
    if (!record) return;
    quorzy::replay::FrameStreamReader reader(record->frames, record->outcome.frames);
    for (std::uint32_t i = 0; i < kFramesPlayed && !reader.done(); ++i)
        if (!reader.next()) __builtin_trap(); // a stream that decoded must play
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    decodeAndPlay(bytes);
    if (size < 4) return 0;
    std::vector<std::uint8_t> sealed(bytes.begin(), bytes.end());
    const std::uint32_t crc = quorzy::replay::crc32(std::span(sealed).first(size - 4));
    for (std::size_t i = 0; i < 4; ++i) sealed[size - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    decodeAndPlay(sealed);
    return 0;
}
