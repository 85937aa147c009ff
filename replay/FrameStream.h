#pragma once
// The frame stream of a run record: each frame's input and length, kept as changes. An entry holds the
// frames since the previous entry and a mask of what changed. Held state (the pointer held, held keys,
// the pointer's position, touches, the frame length, the screen size) stays until an entry changes it;
// one-frame events (presses, releases, clicks, typing, the wheel, a quit) last only the entry's frame.
// The pointer's position is kept only on frames that press, release, hold or scroll: nothing else reads it.
#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "replay/ByteCodec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorzy::replay {

struct RecordedFrame {
    engine::InputFrame input;
    double seconds = 0; // the frame's length
    int screenWidth = 0;
    int screenHeight = 0;
};

// Appends frames to a stream; `add` costs a few comparisons on a frame like the last one.
class FrameStreamWriter {
public:
    explicit FrameStreamWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void add(const engine::InputFrame& input, double seconds, int screenWidth, int screenHeight);
    std::uint32_t frames() const { return frames_; }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t frames_ = 0;
    std::uint32_t lastEntry_ = 0;
    bool first_ = true;
    bool held_ = false;
    engine::Vec2 position_;
    std::vector<engine::Key> keysHeld_;
    std::vector<engine::TouchPoint> touches_;
    double seconds_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Reads frames back. Every count, length and value is checked; a bad stream is an error naming what.
class FrameStreamReader {
public:
    FrameStreamReader(std::span<const std::uint8_t> stream, std::uint32_t frames) : in_(stream), frames_(frames) {}
    bool done() const { return frame_ == frames_; }
    engine::Result<RecordedFrame> next();
    // Reads every entry without building frames (what checkFrameStream does); a reader is used for one or
    // the other.
    engine::Status checkEntries();

private:
    engine::Status readEntry();

    ByteReader in_;
    std::uint32_t frames_;
    std::uint32_t frame_ = 0;
    std::uint64_t nextEntry_ = 0;
    bool entryPending_ = false;
    bool started_ = false;
    RecordedFrame held_;    // the held state, without events
    RecordedFrame pending_; // the frame of the entry read last
};

// Checks a whole stream of `frames` frames, entry by entry; the error says what is wrong.
engine::Status checkFrameStream(std::span<const std::uint8_t> stream, std::uint32_t frames);

} // namespace quorzy::replay
