// Uploaded run records as the backend reads them before a replay: any bytes, once as given and once with a
// checksum that matches, so the fuzzer reaches the fields, texts and saved values behind it.
#include "replay/ByteCodec.h"
#include "server/backend/RunRecordSummary.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)quorzy::backend::summarizeRunRecord(bytes);
    if (size < 4) return 0;
    const std::uint32_t crc =
        quorzy::replay::crc32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), size - 4));
    for (std::size_t i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<char>(crc >> (8 * i));
    (void)quorzy::backend::summarizeRunRecord(bytes);
    return 0;
}
