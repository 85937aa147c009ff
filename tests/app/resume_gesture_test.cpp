/*
 * Each case gives one frame to resumedBy(), then passes further frames in order through filter()
 * on the same ResumeGesture and compares what is left of each with an expected line. The steps
 * share that object's state, so their order matters: a release in one step decides whether the
 * next press gets through. keys(), touches() and pointer() each build a frame with one kind of
 * input, and seen() turns a filtered frame into the compared string.
 */
#include "app/ResumeGesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::InputFrame;
using engine::Key;
using engine::TouchPoint;
using Phase = TouchPoint::Phase;

// What the game can read of a frame's keys, pointer and touches, as one comparable line.
std::string seen(const InputFrame& f) {
    // Entries follow the order of the frame's lists and each ends in a space, so expected strings
    // must too; a frame with nothing left gives "". keysPressed, pointerPressed and touch phases
    // are not written, so a new press must also be listed as held to show up.
    std::string out;
    for (Key k : f.keysHeld) out += "held" + std::to_string(static_cast<int>(k)) + " ";
    for (Key k : f.keysReleased) out += "up" + std::to_string(static_cast<int>(k)) + " ";
    for (const TouchPoint& t : f.touches) out += "touch" + std::to_string(t.id) + " ";
    if (f.pointerHeld) out += "pointerHeld ";
    if (f.pointerReleased) out += "pointerUp ";
    return out;
}

InputFrame keys(std::vector<Key> pressed, std::vector<Key> held, std::vector<Key> released) {
    InputFrame f;
    f.keysPressed = std::move(pressed);
    f.keysHeld = std::move(held);
    f.keysReleased = std::move(released);
    return f;
}

InputFrame touches(std::vector<TouchPoint> points) {
    InputFrame f;
    f.touches = std::move(points);
    return f;
}

InputFrame pointer(bool pressed, bool held, bool released) {
    InputFrame f;
    f.pointerPressed = pressed;
    f.pointerHeld = held;
    f.pointerReleased = released;
    return f;
}

struct Step {
    InputFrame in;
    std::string expected;
};

struct Case {
    const char* name;
    InputFrame resumedBy;
    std::vector<Step> then;
};

TEST(ResumeGesture, HoldsBackTheRestOfTheResumingPressOnly) {
    // In the first case Space resumes, so a frame holding Space and Up leaves only Up, and Space's
    // release leaves "". After that release the same key passes again, both held and released.
    const Case cases[] = {
        {"a key: its hold and release go, the next press is the game's",
         keys({Key::Space}, {Key::Space}, {}),
         {{keys({}, {Key::Space, Key::Up}, {}), "held" + std::to_string(int(Key::Up)) + " "},
          {keys({}, {}, {Key::Space}), ""},
          {keys({Key::Space}, {Key::Space}, {}), "held" + std::to_string(int(Key::Space)) + " "},
          {keys({}, {}, {Key::Space}), "up" + std::to_string(int(Key::Space)) + " "}}},
        {"a key pressed and released within the resuming frame leaves nothing to hold",
         keys({Key::Space}, {}, {Key::Space}),
         {{keys({Key::Space}, {Key::Space}, {}), "held" + std::to_string(int(Key::Space)) + " "}}},
        {"a touch: its moves and end go, other fingers stay",
         touches({{3, {}, Phase::Began}}),
         {{touches({{3, {}, Phase::Moved}, {4, {}, Phase::Began}}), "touch4 "},
          {touches({{3, {}, Phase::Ended}, {4, {}, Phase::Stationary}}), "touch4 "},
          {touches({{3, {}, Phase::Began}}), "touch3 "}}},
        {"a touch begun and ended within the resuming frame leaves nothing to hold",
         touches({{3, {}, Phase::Began}, {3, {}, Phase::Ended}}),
         {{touches({{3, {}, Phase::Began}}), "touch3 "}}},
        {"a finger that is no longer listed has gone",
         touches({{3, {}, Phase::Began}}),
         {{touches({}), ""}, {touches({{3, {}, Phase::Began}}), "touch3 "}}},
        {"the pointer: its hold and release go",
         pointer(true, true, false),
         {{pointer(false, true, false), ""},
          {pointer(false, false, true), ""},
          {pointer(false, false, true), "pointerUp "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps a press held back in one case from hiding input in the
        // next.
        quorzy::app::ResumeGesture gesture;
        gesture.resumedBy(c.resumedBy);
        for (const Step& step : c.then) EXPECT_EQ(seen(gesture.filter(step.in)), step.expected);
    }
}

} // namespace
