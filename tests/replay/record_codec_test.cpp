// The run record's file form: what is encoded decodes to the same record and the same frames, and a
// damaged or hostile file is an error, never a crash.
#include "replay/ByteCodec.h"
#include "replay/RecordCodec.h"
#include "tests/replay/RecordSample.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using quorzy::replay::decodeRecord;
using quorzy::replay::encodeRecord;
using quorzy::replay::FrameStreamReader;
using Bytes = std::vector<std::uint8_t>;

// Puts the checksum right after an edit, so the damage reaches the checks behind it.
void reseal(Bytes& bytes) {
    // The last four bytes hold the checksum and do not count towards it, so the sum runs over the
    // rest. The buffer must hold at least four bytes, or the unsigned subtraction wraps round.
    const std::uint32_t crc = quorzy::replay::crc32(std::span(bytes).first(bytes.size() - 4));
    // Lowest byte first: a sum of 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Overwrites four bytes in place, lowest first, and never grows the buffer, so `at + 4` must not
// pass its end. The checksum is left stale: the caller has to reseal once its edits are done.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Replaces `count` bytes at `at` with `with`, and keeps the length of the rest true.
void splice(Bytes& bytes, std::size_t at, std::size_t count, const Bytes& with);

// Offsets in the version-1 layout (see RecordCodec.h).
constexpr std::size_t kVersionAt = 4;
// Adds up to 92. The frame count stands here, and the death frame four bytes on, at 96.
constexpr std::size_t kFramesAt = 4 + 2 + 2 + 8 + 8 + 8 * 3 + 4 + 8 + 8 + 4 * 4 + 4 + 4;
// Adds up to 116, so the variable part begins at 120, behind its own four-byte length.
constexpr std::size_t kRestLengthAt = kFramesAt + 4 * 2 + 4 * 2 + 8;

// The order matters: the length can only be worked out once the bytes have moved, and the checksum
// covers the length, so it comes last. `at` must lie behind the length field, because an edit
// before it would shift the field away from its fixed offset.
void splice(Bytes& bytes, std::size_t at, std::size_t count, const Bytes& with) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    // The position is worked out anew, since the erase invalidated the iterators from there on.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), with.begin(), with.end());
    // The two fours are the length field itself and the checksum: in a file of 200 bytes the rest
    // is 200 - 116 - 8 = 76.
    putU32(bytes, kRestLengthAt, static_cast<std::uint32_t>(bytes.size() - kRestLengthAt - 4 - 4));
    reseal(bytes);
}

// Comparing the records shows that the encoded frame bytes survive. Reading them back through the
// stream reader then shows that they still mean the input they were made from.
TEST(RecordCodec, ARecordRoundTripsWithEveryFrameAsRecorded) {
    const auto record = replay_test::sampleRecord();
    const Bytes bytes = encodeRecord(record);
    auto decoded = decodeRecord(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, record);
    EXPECT_EQ(decoded->mode(), "megamode");
    EXPECT_EQ(decoded->character(), 2);

    const auto input = replay_test::sampleInput();
    // The stream is read with the frame count from the outcome, so both must agree for the reader
    // to end exactly at the last input.
    FrameStreamReader reader(decoded->frames, decoded->outcome.frames);
    for (std::size_t i = 0; i < input.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        auto frame = reader.next();
        ASSERT_TRUE(frame) << frame.error();
        const engine::InputFrame& want = input[i];
        const engine::InputFrame& got = frame->input;
        EXPECT_EQ(got.pointerPressed, want.pointerPressed);
        EXPECT_EQ(got.pointerReleased, want.pointerReleased);
        EXPECT_EQ(got.pointerHeld, want.pointerHeld);
        // The position is kept only where something reads it.
        if (want.pointerPressed || want.pointerReleased || want.pointerHeld) {
            EXPECT_EQ(got.pointerPosition, want.pointerPosition);
        }
        EXPECT_EQ(got.keysPressed, want.keysPressed);
        EXPECT_EQ(got.keysReleased, want.keysReleased);
        EXPECT_EQ(got.keysHeld, want.keysHeld);
        EXPECT_EQ(got.keysRepeated, want.keysRepeated);
        // Stops the test on a different count, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(got.touches.size(), want.touches.size());
        for (std::size_t t = 0; t < want.touches.size(); ++t) {
            EXPECT_EQ(got.touches[t].id, want.touches[t].id);
            EXPECT_EQ(got.touches[t].position, want.touches[t].position);
            EXPECT_EQ(got.touches[t].phase, want.touches[t].phase);
        }
        EXPECT_EQ(got.clickedButtons, want.clickedButtons);
        EXPECT_EQ(got.typed, want.typed);
        EXPECT_EQ(got.textEntered, want.textEntered);
        EXPECT_EQ(got.pasted, want.pasted);
        EXPECT_EQ(got.wheel, want.wheel);
        EXPECT_EQ(got.quitRequested, want.quitRequested);
        // Compared exactly, without a tolerance, so a step that came back rounded would fail. The
        // step changes at frame 25 and the height at frame 35, which shows that a change in
        // mid-stream takes effect at the right frame.
        EXPECT_EQ(frame->seconds, i < 25 ? 1.0 / 60 : 1.0 / 30);
        EXPECT_EQ(frame->screenHeight, i < 35 ? 720 : 800);
    }
    EXPECT_TRUE(reader.done());
}

// Damage meant for a check behind the checksum is resealed. The cases for an empty file, a short
// file and a bad magic are not, and still expect their own messages, so those checks have to come
// before the checksum.
TEST(RecordCodec, MalformedRecordsAreRefusedWithWhatIsWrong) {
    const Bytes good = encodeRecord(replay_test::sampleRecord());
    const std::size_t restAt = kRestLengthAt + 4;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* error; // a part of the expected message
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "too short"},
        {"cut inside the fixed fields", [](Bytes& b) { b.resize(30); }, "too short"},
        {"cut inside the frame stream",
         [](Bytes& b) {
             // Takes off the checksum and two bytes before it. The reseal then writes a valid sum
             // over the last four bytes left, while the length field still tells of the six that
             // are gone.
             b.resize(b.size() - 6);
             reseal(b);
         },
         "length"},
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }, "not a run record"},
        {"foreign version",
         [](Bytes& b) {
             b[kVersionAt] = 2;
             reseal(b);
         },
         "version 2"},
        {"bad checksum", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
        {"rest longer than the file",
         [&](Bytes& b) {
             // The whole file's size is 124 more than the rest really has: 116 bytes before the
             // field, 4 for it and 4 for the checksum.
             putU32(b, kRestLengthAt, static_cast<std::uint32_t>(b.size()));
             reseal(b);
         },
         "length"},
        // The rest begins with the build "0.1.0" and the scene "3-Beach_Level", each behind its length.
        {"build text longer than the file",
         [&](Bytes& b) {
             // Replaces the one-byte length 5. With seven bits to a byte, low bits first and the
             // top bit meaning that more follow, this reads as 5 + 127 * 128 = 16261.
             splice(b, restAt, 1, {0x85, 0x7f});
         },
         "build"},
        {"preference count beyond the file",
         [&](Bytes& b) {
             // Steps over the build (1 + 5 bytes) and the scene (1 + 13 bytes) to reach the count.
             // Earlier texts stay intact, so the reader gets this far.
             splice(b, restAt + 6 + 14, 1, {0xff, 0x7f});
         },
         "preference"},
        {"overlong number", [&](Bytes& b) { splice(b, restAt, 1, Bytes(11, 0x80)); }, "build"},
        {"frame count beyond the stream's entries",
         [](Bytes& b) {
             // Only the count changes. The stream keeps its entries, so the two no longer agree.
             putU32(b, kFramesAt, 20);
             reseal(b);
         },
         "frame"},
        {"no frames",
         [](Bytes& b) {
             putU32(b, kFramesAt, 0);
             reseal(b);
         },
         "frame count"},
        {"death after the last frame",
         [](Bytes& b) {
             putU32(b, kFramesAt + 4, 40);
             reseal(b);
         },
         "death"},
        {"frame stream with an unknown field",
         [](Bytes& b) {
             // The last entry (the quit, alone in its frame) ends the stream: its mask is the byte before the checksum.
             b[b.size() - 5] = 0x7f;
             // Without a new checksum the bad mask would be reported as a checksum error and never
             // reach the stream's own check.
             reseal(b);
         },
         "frame stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that damage does not add up.
        Bytes bytes = good;
        c.damage(bytes);
        auto decoded = decodeRecord(bytes);
        // `error()` may only be read on a failure, so a record that decodes by mistake ends the
        // test here.
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << decoded.error();
    }
}

} // namespace
