// Leaderboard replies: any body read as a board of either kind, with any row limit. Every entry must come
// out as clean display text within its length, and every ticker line must split into exactly three parts.
#include "engine/ui/Utf8.h"
#include "menu/BoardEntries.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void expectShowable(const std::string& text, std::size_t maxCodePoints) {
    if (engine::utf8::clean(text) != text || engine::utf8::codePointCount(text) > maxCodePoints) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto kind = input.ConsumeBool() ? quorzy::BoardKind::Quorzy : quorzy::BoardKind::Mega;
    const std::size_t maxRows = input.ConsumeIntegralInRange<std::size_t>(0, 120);
    const auto entries = quorzy::readBoard(input.ConsumeRemainingBytesAsString(), kind, maxRows);
    if (entries.size() > maxRows) __builtin_trap();
    int rank = 0;
    for (const quorzy::BoardEntry& entry : entries) {
        expectShowable(entry.name, quorzy::kBoardNameCodePoints);
        expectShowable(entry.score, quorzy::kBoardScoreCodePoints);
        expectShowable(entry.username, 64);
        const std::string line = quorzy::tickerLine(++rank, entry);
        if (std::count(line.begin(), line.end(), '/') != 2) __builtin_trap();
    }
    return 0;
}
