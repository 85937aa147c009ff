/*
 * Packs a run record into one checksummed block of bytes and rebuilds it from such a block. The
 * fixed fields go through one template in both directions, so their order cannot drift apart; the
 * texts, preferences and frame stream follow with their own lengths. Decoding checks the block as
 * a whole before its fields, and hands the stream to checkFrameStream last. The limits are tested
 * on decoding alone, so code that fills a record must keep within them for it to be readable
 * again.
 */
#include "replay/RecordCodec.h"

#include "replay/ByteCodec.h"
#include "replay/FrameStream.h"

#include <array>
#include <cmath>
#include <limits>

namespace quorzy::replay {

namespace {
constexpr std::array<std::uint8_t, 4> kMagic{'Q', 'Z', 'R', 'R'};
constexpr std::uint16_t kWindowFlag = 1, kInvincibleFlag = 2, kDiedFlag = 4;
// Decoding refuses a flag outside this set, so a new flag must be added here as well.
constexpr std::uint16_t kKnownFlags = kWindowFlag | kInvincibleFlag | kDiedFlag;
// Magic, version, flags, the fixed fields and the length of the rest.
constexpr std::size_t kFixedBytes = 4 + 2 + 2 + 8 + 8 + 8 * 3 + 4 + 8 + 8 + 4 * 4 + 4 + 4 + 4 * 2 + 4 * 2 + 8 + 4;
constexpr std::size_t kChecksumBytes = 4;

// Limits far above what the game saves; they bound what a hostile record can make us allocate.
constexpr std::size_t kMaxShortText = 256;    // the build, the scene name, a preference key
constexpr std::size_t kMaxPrefText = 1 << 16; // a text preference (the missions' JSON is the longest)
constexpr std::size_t kMaxPrefs = 1024;
constexpr std::uint32_t kMaxFrames = 1u << 26; // about 300 hours at 60 frames a second
constexpr int kMaxScreenSide = 1 << 16;

engine::Error bad(const std::string& what) { return engine::Error{"run record: " + what}; }

bool finiteIn(double v, double min, double max) { return std::isfinite(v) && v >= min && v <= max; }

void writePref(ByteWriter& w, const RecordedPref& p) {
    w.text(p.key);
    // The enum's number goes into the file, so renumbering the types would change the meaning of
    // saved records.
    w.u8(static_cast<std::uint8_t>(p.type));
    switch (p.type) {
    case RecordedPref::Type::Int: w.i64(p.integer); break;
    case RecordedPref::Type::Float: w.f64(p.real); break;
    case RecordedPref::Type::Text: w.text(p.text); break;
    }
}

bool readPref(ByteReader& r, RecordedPref& p) {
    std::uint8_t type;
    if (!r.text(p.key, kMaxShortText) || p.key.empty() || !r.u8(type)) return false;
    // Switches on the raw byte, so an unknown type ends in the default case and never becomes an
    // enum value.
    switch (type) {
    case static_cast<std::uint8_t>(RecordedPref::Type::Int):
        p.type = RecordedPref::Type::Int;
        // The store keeps ints; a wider value cannot have come from it.
        return r.i64(p.integer) && p.integer >= std::numeric_limits<std::int32_t>::min() &&
               p.integer <= std::numeric_limits<std::int32_t>::max();
    case static_cast<std::uint8_t>(RecordedPref::Type::Float):
        p.type = RecordedPref::Type::Float;
        return r.f64(p.real) && std::isfinite(p.real);
    case static_cast<std::uint8_t>(RecordedPref::Type::Text):
        p.type = RecordedPref::Type::Text;
        return r.text(p.text, kMaxPrefText);
    default: return false;
    }
}

// The fixed fields, in file order; `Io` is a writer or a reader, so both sides share one list.
template <class Io, class Start, class Outcome> bool fixedFields(Io& io, Start& s, Outcome& o, auto& deathFrame) {
    // Reordering a line changes the file form. && stops at the first failed read, while the
    // writing adapter always returns true and so writes them all. `deathFrame` comes separately
    // because the outcome holds it as an optional and the file as a plain number.
    return io.u64(s.random.state) && io.u64(s.random.increment) && io.f64(s.time) && io.f64(s.unscaledTime) &&
           io.f64(s.accumulator) && io.f32(s.timeScale) && io.u64(s.frameCount) && io.i64(s.wallClockNs) &&
           io.i32(s.gameState) && io.i32(s.gapScore) && io.i32(s.screenWidth) && io.i32(s.screenHeight) &&
           io.f32(s.screenDpi) && io.i32(s.sceneIndex) && io.u32(o.frames) && io.u32(deathFrame) && io.i32(o.score) &&
           io.i32(o.scoreAPI) && io.u64(o.stateHash);
}

// The writer's calls return nothing; this adapter gives them the reader's shape.
struct FieldWriter {
    ByteWriter& w;
    // The comma runs the void call, then yields true.
    bool u64(std::uint64_t v) { return w.u64(v), true; }
    bool i64(std::int64_t v) { return w.i64(v), true; }
    bool u32(std::uint32_t v) { return w.u32(v), true; }
    bool i32(std::int32_t v) { return w.i32(v), true; }
    bool f64(double v) { return w.f64(v), true; }
    bool f32(float v) { return w.f32(v), true; }
};

engine::Status checkStart(const RunStart& s, const RunOutcome& o) {
    if (s.gameState < 0 || s.gameState > 2) return bad("unknown game state");
    if (!finiteIn(s.time, 0, 1e12) || !finiteIn(s.unscaledTime, 0, 1e12)) return bad("bad clock");
    if (!finiteIn(s.accumulator, 0, 1) || !finiteIn(s.timeScale, 0, 100)) return bad("bad time step");
    if (s.screenWidth <= 0 || s.screenHeight <= 0 || s.screenWidth > kMaxScreenSide || s.screenHeight > kMaxScreenSide)
        return bad("bad screen size");
    if (!finiteIn(s.screenDpi, 1, 10000)) return bad("bad screen DPI");
    if (s.sceneIndex < 0) return bad("bad scene index");
    if (o.frames == 0 || o.frames > kMaxFrames) return bad("bad frame count");
    // Frames count from zero: in a run of 100 frames the last possible death frame is 99.
    if (o.deathFrame && *o.deathFrame >= o.frames) return bad("death after the last frame");
    return engine::Ok{};
}
} // namespace

std::vector<std::uint8_t> encodeRecord(const RunRecord& record) {
    std::vector<std::uint8_t> out;
    // Only a guess to save reallocations; 256 bytes stand for the texts and preferences, and the
    // vector grows if they need more.
    out.reserve(kFixedBytes + 256 + record.frames.size());
    ByteWriter w(out);
    w.bytes(kMagic);
    w.u16(kRecordVersion);
    const RunStart& s = record.start;
    const RunOutcome& o = record.outcome;
    w.u16(static_cast<std::uint16_t>((s.window ? kWindowFlag : 0) | (s.invincible ? kInvincibleFlag : 0) |
                                     (o.deathFrame ? kDiedFlag : 0)));
    FieldWriter fields{w};
    // Zero is written when there was no death; kDiedFlag tells that apart from a death on frame 0.
    std::uint32_t death = o.deathFrame.value_or(0);
    fixedFields(fields, s, o, death);
    // The length is not known yet, so four zero bytes hold its place, here at offset 116, until
    // the rest is written.
    const std::size_t lengthAt = out.size();
    w.u32(0);
    w.text(s.build);
    w.text(s.sceneName);
    w.varint(s.prefs.size());
    for (const RecordedPref& p : s.prefs) writePref(w, p);
    w.varint(record.frames.size());
    w.bytes(record.frames);
    // Leaves out the length's own four bytes, and the checksum is not there yet: with 500 bytes so
    // far, 500 - 116 - 4 = 380. It must equal what the decoder has left after reading it.
    const auto rest = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
    for (int i = 0; i < 4; ++i)
        out[lengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rest >> (8 * i));
    // The argument is computed before anything is appended, so the checksum covers every byte
    // before it, including the patched length.
    w.u32(crc32(out));
    return out;
}

engine::Result<RunRecord> decodeRecord(std::span<const std::uint8_t> bytes) {
    // The fixed part takes 120 bytes and the checksum 4, so less than 124 stops here. This keeps
    // the spans taken below in range, and lets the reads of the magic and version go unchecked.
    if (bytes.size() < kFixedBytes + kChecksumBytes) return bad("too short");
    if (bytes.size() > kMaxRecordBytes) return bad("too long");
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return bad("not a run record");
    // Ends before the checksum, so remaining() counts record data only.
    ByteReader r(bytes.first(bytes.size() - kChecksumBytes));
    r.skip(kMagic.size());
    std::uint16_t version = 0, flags = 0;
    r.u16(version);
    // Tested before the checksum, so a file of another version is reported as that and not as
    // damaged.
    if (version != kRecordVersion)
        return bad("version " + std::to_string(version) + " (this build reads " + std::to_string(kRecordVersion) + ")");
    ByteReader tail(bytes.last(kChecksumBytes));
    std::uint32_t checksum = 0;
    tail.u32(checksum);
    if (checksum != crc32(bytes.first(bytes.size() - kChecksumBytes))) return bad("checksum mismatch");

    RunRecord record;
    RunStart& s = record.start;
    RunOutcome& o = record.outcome;
    std::uint32_t death = 0, rest = 0;
    if (!r.u16(flags) || (flags & ~kKnownFlags)) return bad("unknown flags");
    if (!fixedFields(r, s, o, death) || !r.u32(rest) || rest != r.remaining())
        return bad("the length does not match the file");
    s.window = flags & kWindowFlag;
    s.invincible = flags & kInvincibleFlag;
    // Without the flag the stored number is ignored and the optional stays empty.
    if (flags & kDiedFlag) o.deathFrame = death;
    if (auto checked = checkStart(s, o); !checked) return engine::Error{checked.error()};

    if (!r.text(s.build, kMaxShortText) || !r.text(s.sceneName, kMaxShortText) || s.sceneName.empty())
        return bad("bad build or scene name");
    std::uint64_t count = 0;
    // A preference takes at least one byte, so a count above the bytes left is false; refusing it
    // comes before the resize, which allocates for all of them at once.
    if (!r.varint(count) || count > kMaxPrefs || count > r.remaining()) return bad("bad preference count");
    s.prefs.resize(static_cast<std::size_t>(count));
    for (RecordedPref& p : s.prefs)
        if (!readPref(r, p)) return bad("bad preference");
    std::uint64_t streamBytes = 0;
    // The stream must fill the record exactly, leaving no stray bytes before the checksum. The
    // read below cannot fail after this test.
    if (!r.varint(streamBytes) || streamBytes != r.remaining()) return bad("bad frame stream length");
    r.bytes(record.frames, static_cast<std::size_t>(streamBytes));
    if (auto stream = checkFrameStream(record.frames, o.frames); !stream) return bad(stream.error());
    return record;
}

} // namespace quorzy::replay
