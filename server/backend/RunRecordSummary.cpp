/*
 * Checks the container of a run record and pulls out the few fields the upload checks need. The
 * version is tested before the checksum, so a record in another format is reported as foreign
 * whatever its checksum says. One reader then walks the fields in their stored order and readPref
 * carries on with it, so leaving out or reordering a read shifts everything after it.
 */
#include "server/backend/RunRecordSummary.h"

#include "replay/ByteCodec.h"

#include <array>
#include <span>

namespace quorzy::backend {

namespace {

using replay::ByteReader;

constexpr std::array<std::uint8_t, 4> kMagic{'Q', 'Z', 'R', 'R'};
constexpr std::uint16_t kFormatVersion = 1;
// This is a mask, not a bit number: flags of 6 have it set, flags of 5 do not.
constexpr std::uint16_t kInvincibleFlag = 2;
constexpr std::size_t kChecksumBytes = 4;
// The engine's state at the level's start, up to the outcome: random state (2 x u64), three clocks (f64),
// time scale (f32), frame count (u64), wall clock (i64), four i32, DPI (f32), scene index (i32).
constexpr std::size_t kStartBytes = 8 * 2 + 8 * 3 + 4 + 8 + 8 + 4 * 4 + 4 + 4;
constexpr std::size_t kShortText = 256;
constexpr std::size_t kPrefText = 1 << 16;

RecordRefusal malformed(std::string reason) { return {false, "The run record is " + std::move(reason)}; }

// Reads one saved value into `summary` when it is one the server decides on.
bool readPref(ByteReader& r, RunRecordSummary& summary) {
    std::string key, text;
    std::uint8_t type = 0;
    std::uint64_t number = 0;
    if (!r.text(key, kShortText) || !r.u8(type)) return false;
    // A value nobody asks for is still read, which leaves the reader at the next key. An unknown
    // type has an unknown length, so the record is refused. When a key repeats, the last value
    // wins.
    switch (type) {
    case 0:
    case 1:
        if (!r.u64(number)) return false;
        if (type == 0 && key == "assistspeed") summary.assisted = number == 1;
        return true;
    case 2:
        if (!r.text(text, kPrefText)) return false;
        if (key == "mode") summary.mode = std::move(text);
        return true;
    default: return false;
    }
}

} // namespace

Result<RunRecordSummary, RecordRefusal> summarizeRunRecord(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The minimum is 4 (magic) + 4 (version and flags) + 84 (start state) + 4 (checksum) = 96
    // bytes, which is why the reads of version, flags and checksum below go without a check.
    if (bytes.size() < kMagic.size() + 4 + kStartBytes + kChecksumBytes) return malformed("truncated");
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return malformed("not a run record");
    // Leaves out the checksum at the end, so that remaining() can be compared with `rest` further
    // down.
    ByteReader r(bytes.first(bytes.size() - kChecksumBytes));
    std::uint16_t version = 0, flags = 0;
    r.skip(kMagic.size());
    r.u16(version);
    if (version != kFormatVersion)
        return RecordRefusal{true, "The run record has format version " + std::to_string(version) +
                                       "; this server reads version " + std::to_string(kFormatVersion)};
    ByteReader tail(bytes.last(kChecksumBytes));
    std::uint32_t checksum = 0;
    tail.u32(checksum);
    if (checksum != replay::crc32(bytes.first(bytes.size() - kChecksumBytes)))
        return malformed("damaged: its checksum does not match");

    RunRecordSummary summary;
    std::uint32_t frames = 0, death = 0, rest = 0;
    std::int32_t score = 0;
    std::uint64_t hash = 0, prefs = 0;
    std::string scene;
    r.u16(flags);
    summary.invincible = flags & kInvincibleFlag;
    // frames, death, score and hash are read only to get past them. `rest` must match the bytes
    // left exactly, so a record with bytes missing or added is refused.
    if (!r.skip(kStartBytes) || !r.u32(frames) || !r.u32(death) || !r.i32(score) || !r.i32(summary.postedScore) ||
        !r.u64(hash) || !r.u32(rest) || rest != r.remaining())
        return malformed("truncated");
    // Each saved value takes at least one byte, so a count above the bytes left cannot be true;
    // refusing it here also bounds the loop.
    if (!r.text(summary.build, kShortText) || !r.text(scene, kShortText) || !r.varint(prefs) || prefs > r.remaining())
        return malformed("malformed");
    for (std::uint64_t i = 0; i < prefs; ++i)
        if (!readPref(r, summary)) return malformed("malformed");
    return summary;
}

} // namespace quorzy::backend
