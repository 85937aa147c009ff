/*
 * Packs frames of input into change entries and unpacks them again. The writer compares each frame
 * with the state it last recorded and appends an entry when something differs or an event occurs.
 * The reader keeps matching state, parses one entry ahead and hands out the held state for the
 * frames in between. Both sides must visit the fields in the same order, since nothing in an entry
 * marks where a field starts. After an error the cursor may stand in the middle of an entry, so
 * reading must stop there.
 */
#include "replay/FrameStream.h"

#include <cmath>
#include <cstring>

namespace quorzy::replay {

namespace {
// What an entry's mask says changed, in the order their values follow it.
enum Field : std::uint32_t {
    // The pressed, released, held-flip and quit bits have no value after the mask: the bit itself
    // is the data.
    kPressed = 1u << 0,
    kReleased = 1u << 1,
    kHeldFlip = 1u << 2,
    kKeysPressed = 1u << 3,
    kKeysReleased = 1u << 4,
    kKeysHeld = 1u << 5,
    kPosition = 1u << 6,
    kSeconds = 1u << 7,
    kTouches = 1u << 8,
    kKeysRepeated = 1u << 9,
    kClicked = 1u << 10,
    kTyped = 1u << 11,
    kTextEntered = 1u << 12,
    kPasted = 1u << 13,
    kWheel = 1u << 14,
    kQuit = 1u << 15,
    kScreen = 1u << 16,
    // Bits 0 to 16, or 0x1FFFF. A new field needs the shift raised, or readEntry refuses its
    // entries.
    kAllFields = (1u << 17) - 1,
};

// Limits far above what a frame of play holds; they bound what a hostile record can make us allocate.
constexpr std::size_t kMaxListItems = 64;
constexpr std::size_t kMaxText = 4096;
// Counts the keys up to Shift, so a key placed after it in the enum would be written but refused
// by readKeys unless this changes too.
constexpr int kKeyCount = static_cast<int>(engine::Key::Shift) + 1;
constexpr int kPhaseCount = static_cast<int>(engine::TouchPoint::Phase::Ended) + 1;
constexpr double kMaxFrameSeconds = 1.0;
constexpr int kMaxScreenSide = 1 << 16;

// Compares bits, not values: 0.0 and -0.0 count as different, so a replay gets the exact number,
// and a NaN equals the same NaN instead of looking changed on every frame.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool samePosition(engine::Vec2 a, engine::Vec2 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
bool sameTouches(const std::vector<engine::TouchPoint>& a, const std::vector<engine::TouchPoint>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].phase != b[i].phase || !samePosition(a[i].position, b[i].position)) return false;
    return true;
}
// Frames from outside never exceed the limits the reader checks; longer lists and texts are cut.
void writeKeys(ByteWriter& w, const std::vector<engine::Key>& keys) {
    const std::size_t n = std::min(keys.size(), kMaxListItems);
    w.varint(n);
    for (std::size_t i = 0; i < n; ++i) w.u8(static_cast<std::uint8_t>(keys[i]));
}
// The limit counts bytes, not characters; substr leaves a shorter text whole.
void writeText(ByteWriter& w, std::string_view text) { w.text(text.substr(0, kMaxText)); }

engine::Error bad(const std::string& what) { return engine::Error{"frame stream: " + what}; }

bool readKeys(ByteReader& r, std::vector<engine::Key>& keys) {
    std::uint64_t n;
    // A value refused here or below leaves the byte reader's ok() true, so callers must act on the
    // returned false.
    if (!r.varint(n) || n > kMaxListItems) return false;
    keys.clear();
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint8_t k;
        if (!r.u8(k) || k >= kKeyCount) return false;
        keys.push_back(static_cast<engine::Key>(k));
    }
    return true;
}
// What lasts only the frame of its entry.
void clearEvents(engine::InputFrame& in) {
    // The held button, pointer position, held keys and touches stay. An event left in place would
    // repeat on every frame up to the next entry.
    in.pointerPressed = in.pointerReleased = in.quitRequested = false;
    in.keysPressed.clear();
    in.keysReleased.clear();
    in.keysRepeated.clear();
    in.clickedButtons.clear();
    in.typed.clear();
    in.textEntered.clear();
    in.pasted.clear();
    in.wheel = 0;
}
bool readPosition(ByteReader& r, engine::Vec2& p) {
    return r.f32(p.x) && r.f32(p.y) && std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

void FrameStreamWriter::add(const engine::InputFrame& in, double seconds, int screenWidth, int screenHeight) {
    // Pointer movement on other frames makes no entry; `position_` stays at the last position
    // written, and the next frame that needs one compares with that.
    const bool readsPosition = in.pointerPressed || in.pointerReleased || in.pointerHeld || in.wheel != 0;
    std::uint32_t mask = 0;
    if (in.pointerPressed) mask |= kPressed;
    if (in.pointerReleased) mask |= kReleased;
    if (in.pointerHeld != held_) mask |= kHeldFlip;
    if (!in.keysPressed.empty()) mask |= kKeysPressed;
    if (!in.keysReleased.empty()) mask |= kKeysReleased;
    // The order of the keys counts: the same keys in another order are a change.
    if (in.keysHeld != keysHeld_) mask |= kKeysHeld;
    if (readsPosition && !samePosition(in.pointerPosition, position_)) mask |= kPosition;
    // The first frame writes its length and the screen size even if they equal the initial zeros,
    // because readEntry requires both in the first entry.
    if (first_ || !sameBits(seconds, seconds_)) mask |= kSeconds;
    if (!sameTouches(in.touches, touches_)) mask |= kTouches;
    if (!in.keysRepeated.empty()) mask |= kKeysRepeated;
    if (!in.clickedButtons.empty()) mask |= kClicked;
    if (!in.typed.empty()) mask |= kTyped;
    if (!in.textEntered.empty()) mask |= kTextEntered;
    if (!in.pasted.empty()) mask |= kPasted;
    if (in.wheel != 0) mask |= kWheel;
    if (in.quitRequested) mask |= kQuit;
    if (first_ || screenWidth != width_ || screenHeight != height_) mask |= kScreen;
    // Counted before the early return, so that frames without an entry still widen the next gap.
    const std::uint32_t frame = frames_++;
    if (mask == 0) return;

    ByteWriter w(out_);
    // Entries at frames 0, 5 and 12 store 0, 5 and 7. The first one is always at frame 0, since
    // its mask is never empty.
    w.varint(first_ ? frame : frame - lastEntry_);
    // A press that also starts a hold, at the position last recorded, has mask 1 + 4 = 5; with a
    // gap under 128 the whole entry takes two bytes.
    w.varint(mask);
    first_ = false;
    lastEntry_ = frame;
    if (mask & kHeldFlip) held_ = in.pointerHeld;
    if (mask & kKeysPressed) writeKeys(w, in.keysPressed);
    if (mask & kKeysReleased) writeKeys(w, in.keysReleased);
    if (mask & kKeysHeld) {
        writeKeys(w, in.keysHeld);
        // Keeps the full list even where writeKeys cut it, so an unchanged long list makes no new
        // entry.
        keysHeld_ = in.keysHeld;
    }
    if (mask & kPosition) {
        w.f32(in.pointerPosition.x);
        w.f32(in.pointerPosition.y);
        position_ = in.pointerPosition;
    }
    if (mask & kSeconds) {
        w.f64(seconds);
        seconds_ = seconds;
    }
    if (mask & kTouches) {
        const std::size_t n = std::min(in.touches.size(), kMaxListItems);
        w.varint(n);
        for (std::size_t i = 0; i < n; ++i) {
            const engine::TouchPoint& t = in.touches[i];
            w.i32(t.id);
            w.f32(t.position.x);
            w.f32(t.position.y);
            w.u8(static_cast<std::uint8_t>(t.phase));
        }
        // Keeps just the touches written, which is what the reader will hold.
        touches_.assign(in.touches.begin(), in.touches.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (mask & kKeysRepeated) writeKeys(w, in.keysRepeated);
    if (mask & kClicked) {
        const std::size_t n = std::min(in.clickedButtons.size(), kMaxListItems);
        w.varint(n);
        for (std::size_t i = 0; i < n; ++i) writeText(w, in.clickedButtons[i]);
    }
    if (mask & kTyped) {
        const std::size_t n = std::min(in.typed.size(), kMaxListItems);
        w.varint(n);
        for (std::size_t i = 0; i < n; ++i) {
            writeText(w, in.typed[i].first);
            writeText(w, in.typed[i].second);
        }
    }
    if (mask & kTextEntered) writeText(w, in.textEntered);
    if (mask & kPasted) writeText(w, in.pasted);
    if (mask & kWheel) w.f32(in.wheel);
    if (mask & kScreen) {
        w.i32(screenWidth);
        w.i32(screenHeight);
        width_ = screenWidth;
        height_ = screenHeight;
    }
}

engine::Status FrameStreamReader::readEntry() {
    std::uint64_t gap = 0, mask = 0;
    if (!in_.varint(gap)) return bad("an entry is cut short");
    // The length of an unknown field cannot be known, so nothing after it could be parsed. The
    // test is done in 64 bits to catch bits above the enum's range as well.
    if (!in_.varint(mask) || mask == 0 || (mask & ~std::uint64_t{kAllFields}))
        return bad("an entry has an unknown field");
    // `nextEntry_` still holds the frame of the entry before: after frame 5, a gap of 7 gives 12.
    const std::uint64_t at = started_ ? nextEntry_ + gap : gap;
    // A zero gap is valid in the first entry alone; later it would put two entries on one frame.
    if ((started_ && gap == 0) || at >= frames_) return bad("an entry is out of frame order");
    if (!started_ && !(mask & kSeconds && mask & kScreen))
        return bad("the first entry lacks the frame length or screen");
    started_ = true;
    nextEntry_ = at;

    // The entry's frame: the held state so far with this entry's changes and events.
    RecordedFrame& h = pending_;
    // `held_` carries no events, so the event lists start empty and the loops below can append to
    // them without clearing.
    h = held_;
    engine::InputFrame& e = h.input;
    e.pointerPressed = mask & kPressed;
    e.pointerReleased = mask & kReleased;
    if (mask & kHeldFlip) h.input.pointerHeld = !h.input.pointerHeld;
    if ((mask & kKeysPressed) && !readKeys(in_, e.keysPressed)) return bad("bad pressed keys");
    if ((mask & kKeysReleased) && !readKeys(in_, e.keysReleased)) return bad("bad released keys");
    if ((mask & kKeysHeld) && !readKeys(in_, h.input.keysHeld)) return bad("bad held keys");
    if ((mask & kPosition) && !readPosition(in_, h.input.pointerPosition)) return bad("bad pointer position");
    if (mask & kSeconds) {
        // Written as a negated range so that a NaN, which fails both comparisons, is refused.
        if (!in_.f64(h.seconds) || !(h.seconds >= 0 && h.seconds <= kMaxFrameSeconds)) return bad("bad frame length");
    }
    if (mask & kTouches) {
        std::uint64_t n;
        if (!in_.varint(n) || n > kMaxListItems) return bad("bad touch count");
        // Touches are held state copied from `held_`, so the old list must go before the new one
        // is read.
        h.input.touches.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            engine::TouchPoint t;
            std::uint8_t phase;
            if (!in_.i32(t.id) || !readPosition(in_, t.position) || !in_.u8(phase) || phase >= kPhaseCount)
                return bad("bad touch");
            t.phase = static_cast<engine::TouchPoint::Phase>(phase);
            h.input.touches.push_back(t);
        }
    }
    if ((mask & kKeysRepeated) && !readKeys(in_, e.keysRepeated)) return bad("bad repeated keys");
    if (mask & kClicked) {
        std::uint64_t n;
        if (!in_.varint(n) || n > kMaxListItems) return bad("bad click count");
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string name;
            if (!in_.text(name, kMaxText)) return bad("bad clicked button");
            e.clickedButtons.push_back(std::move(name));
        }
    }
    if (mask & kTyped) {
        std::uint64_t n;
        if (!in_.varint(n) || n > kMaxListItems) return bad("bad typing count");
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string field, text;
            if (!in_.text(field, kMaxText) || !in_.text(text, kMaxText)) return bad("bad typing");
            e.typed.emplace_back(std::move(field), std::move(text));
        }
    }
    if ((mask & kTextEntered) && !in_.text(e.textEntered, kMaxText)) return bad("bad text");
    if ((mask & kPasted) && !in_.text(e.pasted, kMaxText)) return bad("bad pasted text");
    if ((mask & kWheel) && (!in_.f32(e.wheel) || !std::isfinite(e.wheel))) return bad("bad wheel");
    e.quitRequested = mask & kQuit;
    if (mask & kScreen) {
        std::int32_t w, hgt;
        if (!in_.i32(w) || !in_.i32(hgt) || w <= 0 || hgt <= 0 || w > kMaxScreenSide || hgt > kMaxScreenSide)
            return bad("bad screen size");
        h.screenWidth = w;
        h.screenHeight = hgt;
    }
    // Set only once the whole entry has parsed. `started_` and `nextEntry_` have moved by then,
    // even for an entry that fails.
    entryPending_ = true;
    return engine::Ok{};
}

engine::Result<RecordedFrame> FrameStreamReader::next() {
    if (done()) return bad("read past the last frame");
    // Reads at most one entry ahead. With entries at frames 0 and 5, the first call returns frame
    // 0, the second parses the entry for 5, and calls two to five return the held state.
    if (!entryPending_ && !in_.atEnd()) {
        if (auto read = readEntry(); !read) return engine::Error{read.error()};
    }
    if (!started_) return bad("no first entry");
    // The entry parsed last belongs to a later frame, or the stream has no entries left and the
    // held state lasts to the end.
    if (!entryPending_ || nextEntry_ != frame_) {
        ++frame_;
        return held_;
    }
    // Copied before the move and the clearing below, so the caller gets this frame's events while
    // `held_` keeps the lasting state alone. The moved-from `pending_` is overwritten by the next
    // readEntry.
    RecordedFrame out = pending_;
    held_ = std::move(pending_);
    clearEvents(held_.input);
    entryPending_ = false;
    ++frame_;
    return out;
}

engine::Status FrameStreamReader::checkEntries() {
    while (!in_.atEnd()) {
        if (auto read = readEntry(); !read) return read;
        // Drops the entry without updating `held_`, so each one is applied to default state. That
        // is enough here, since the checks look at the values parsed and not at earlier state, but
        // it is why next() cannot follow.
        entryPending_ = false;
    }
    // Zero frames with no bytes pass; any entry in such a stream fails, because its frame is not
    // below zero.
    if (!started_ && frames_ > 0) return bad("no first entry");
    return engine::Ok{};
}

engine::Status checkFrameStream(std::span<const std::uint8_t> stream, std::uint32_t frames) {
    return FrameStreamReader(stream, frames).checkEntries();
}

} // namespace quorzy::replay
