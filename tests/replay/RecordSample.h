/*
 * Builds one fixed run record in memory, with the same content on each call. A list of input
 * frames is made first, then passed frame by frame through the stream writer into the record,
 * whose start state and outcome are set by hand. The outcome takes its frame count from the
 * writer, so it has to be filled in after the last frame is added.
 */
#pragma once
// A small run record with every kind of field filled in, for the codec and store tests.
#include "replay/FrameStream.h"
#include "replay/RunRecord.h"

#include <string>
#include <vector>

namespace replay_test {

// Frames with taps, a swipe, held keys, touches, clicks, typing and a screen change, with quiet frames
// between them.
inline std::vector<engine::InputFrame> sampleInput() {
    // Frames not touched below keep their default, quiet state. The last index used is 39, so a
    // shorter list would be written out of bounds.
    std::vector<engine::InputFrame> frames(40);
    // A swipe to the left over three frames: x goes from 100 to 60 to 20 while y stays at 200.
    frames[1].pointerPressed = true;
    frames[1].pointerHeld = true;
    frames[1].pointerPosition = {100, 200};
    frames[2].pointerHeld = true;
    frames[2].pointerPosition = {60, 200};
    frames[3].pointerReleased = true;
    frames[3].pointerPosition = {20, 200};
    frames[10].keysPressed = {engine::Key::Space};
    frames[10].keysHeld = {engine::Key::Space};
    frames[11].keysHeld = {engine::Key::Space};
    frames[12].keysReleased = {engine::Key::Space};
    frames[12].keysRepeated = {engine::Key::Left};
    // The same id in both frames makes them one touch that moves and ends.
    frames[20].touches = {{.id = 3, .position = {5, 6}, .phase = engine::TouchPoint::Phase::Began}};
    frames[21].touches = {{.id = 3, .position = {7, 6}, .phase = engine::TouchPoint::Phase::Ended}};
    frames[30].clickedButtons = {"ContinueButton"};
    frames[31].typed = {{"EmailInput", "ann@example.com"}};
    frames[31].textEntered = "a";
    frames[32].pasted = "pasted";
    frames[33].wheel = -1;
    frames[39].quitRequested = true;
    return frames;
}

inline quorzy::replay::RunRecord sampleRecord() {
    using quorzy::replay::RecordedPref;
    quorzy::replay::RunRecord r;
    // One preference of each type, with its value in the member for that type and the others left
    // at zero or empty.
    r.start = {.build = "0.1.0",
               .window = true,
               .invincible = false,
               .random = {.state = 0x1234567890abcdefull, .increment = 0x55},
               .time = 12.5,
               .unscaledTime = 13.25,
               .accumulator = 0.0125,
               .timeScale = 1,
               .frameCount = 750,
               .wallClockNs = 1'700'000'000'000'000'000,
               .gameState = 0,
               .gapScore = 3,
               .screenWidth = 1280,
               .screenHeight = 720,
               .screenDpi = 96,
               .sceneIndex = 5,
               .sceneName = "3-Beach_Level",
               .prefs = {{"mode", RecordedPref::Type::Text, 0, 0, "megamode"},
                         {"Character", RecordedPref::Type::Int, 2, 0, ""},
                         {"volume", RecordedPref::Type::Float, 0, 0.75, ""}}};
    quorzy::replay::FrameStreamWriter writer(r.frames);
    const auto input = sampleInput();
    // The step length changes at frame 25 and the screen height at frame 35, so the stream holds
    // both a steady stretch and a change of each. The first frames match the 1280 x 720 of the
    // start state.
    for (std::size_t i = 0; i < input.size(); ++i)
        writer.add(input[i], i < 25 ? 1.0 / 60 : 1.0 / 30, 1280, i < 35 ? 720 : 800);
    r.outcome = {.frames = writer.frames(), .deathFrame = 37, .score = 1200, .scoreAPI = 700, .stateHash = 0xfeedface};
    return r;
}

} // namespace replay_test
