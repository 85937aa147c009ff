#pragma once
// The file form of a run record, version 1, little-endian:
//   "QZRR"  magic
//   u16     version (1)
//   u16     flags: 1 played in the window, 2 invincible, 4 the avatar died
//   fixed   random state and increment (u64, u64); time, unscaled time, accumulator (f64 x3); time scale
//           (f32); frame count (u64); wall clock in ns (i64); game state, gap score, screen width and
//           height (i32 x4); screen DPI (f32); scene build index (i32); frames, death frame (u32 x2);
//           score, posted score (i32 x2); state hash (u64)
//   u32     length of the rest, up to the checksum
//   rest    build and scene name (texts); preference count, then each key, type (u8) and value; the frame
//           stream's length and bytes (see FrameStream.h). Texts and counts are LEB128 lengths.
//   u32     CRC-32 of everything before it
// A decode checks the size, magic, version and checksum first, then every length before use and every
// value's range, and reads the whole frame stream once: a record that decodes also replays.
#include "engine/core/Result.h"
#include "replay/RunRecord.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorzy::replay {

inline constexpr std::uint16_t kRecordVersion = 1;
// Far above a run of hours with a tap a frame; a longer file is refused before it is read.
inline constexpr std::size_t kMaxRecordBytes = 16u << 20;

std::vector<std::uint8_t> encodeRecord(const RunRecord& record);
engine::Result<RunRecord> decodeRecord(std::span<const std::uint8_t> bytes);

} // namespace quorzy::replay
