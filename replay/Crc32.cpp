/*
 * Computes a CRC-32 a byte at a time, from a table built at compile time.
 */
#include "replay/ByteCodec.h"

#include <array>

namespace quorzy::replay {

namespace {
constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Bits are reflected: the low one leaves first, hence the right shift.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kTable = makeTable();
} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> data) {
    // Starting from all ones makes leading zero bytes count; empty input gives 0 after the final
    // inversion.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : data) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace quorzy::replay
