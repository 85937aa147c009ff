#pragma once
// What replays one single-player attempt: the build, the engine's state when the level was built (clocks,
// random generator, the process-wide run values, the screen), the saved values that shape the run, every
// frame's input and length (the frame stream, see FrameStream.h), and how the attempt ended.
#include "engine/random/Random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorzy::replay {

struct RecordedPref {
    enum class Type : std::uint8_t { Int = 0, Float = 1, Text = 2 };
    std::string key;
    Type type = Type::Int;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    bool operator==(const RecordedPref&) const = default;
};

struct RunStart {
    std::string build;       // the game's version
    bool window = false;     // played in the window (frame times vary) rather than headless
    bool invincible = false; // a headless soak run: hits and deaths were not applied
    engine::Random::State random;
    double time = 0;
    double unscaledTime = 0;
    double accumulator = 0; // physics time not yet stepped
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    std::int64_t wallClockNs = 0; // the device's date and time, nanoseconds since 1970
    std::int32_t gameState = 0;
    std::int32_t gapScore = 0;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    float screenDpi = 0;
    std::int32_t sceneIndex = 0;
    std::string sceneName; // a world's scene, or the level
    std::vector<RecordedPref> prefs;
    bool operator==(const RunStart&) const = default;
};

struct RunOutcome {
    std::uint32_t frames = 0;                // frames in the stream
    std::optional<std::uint32_t> deathFrame; // the frame (from 0) in which the avatar died
    std::int32_t score = 0;                  // the attempt's score at death, else at the end
    std::int32_t scoreAPI = 0;               // the points of this load of the level: what is posted to the boards
    std::uint64_t stateHash = 0;             // the game's state after the last frame (see RunState.h)
    bool operator==(const RunOutcome&) const = default;
};

struct RunRecord {
    RunStart start;
    RunOutcome outcome;
    std::vector<std::uint8_t> frames; // the encoded frame stream
    bool operator==(const RunRecord&) const = default;

    // The saved run mode ("mode") and selected character ("Character") the attempt began with.
    std::string mode() const;
    int character() const;
};

} // namespace quorzy::replay
