/*
 * Checks that a text script of timed input either parses or gives an error naming the faulty line,
 * and that a parsed script plays back in the right frames. Playback asks the script for one frame
 * at a time, passing the frame's start, its length and the screen, in rising order of time. The
 * script keeps state between those calls, since a press in one frame is released in a later one.
 */
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

namespace {

TEST(InputScript, BadLinesAreErrorsNamingTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1 jump", "line 1: unknown or malformed action 'jump'"},
        {"# comment\n\nat x tap", "line 3: 'x' is not a time in seconds"},
        {"at 1 tap\nat -2 tap", "line 2: '-2' is not a time in seconds"},
        {"at 1 key f13", "line 1: unknown key 'f13'"},
        {"every 0 tap", "line 1: expected 'every <seconds> tap [from <t1>] [until <t2>]'"},
        {"every 1 tap from", "line 1: 'from' needs a time in seconds"},
        {"every 1 tap since 2", "line 1: unknown option 'since'"},
        {"tap", "line 1: expected 'at <seconds> <action>' or 'every <seconds> tap'"},
        {"at 1 swipe up", "line 1: unknown or malformed action 'swipe'"},
        {"at 1 hold long", "line 1: 'long' is not a time in seconds"},
        {"at 1 focus away", "line 1: unknown or malformed action 'focus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = engine::InputScript::parse(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.error);
    }
}

TEST(InputScript, EventsFireInTheirFrameAndReleaseInTheNext) {
    // A button name runs to the end of its line, spaces included; for "type" the first word is the
    // field and the rest is the text.
    auto parsed = engine::InputScript::parse("at 0.05 tap\nat 0.1 key space\nat 0.1 click Play Button\n"
                                             "at 0.2 type NameField Ann Lee\nat 0.3 swipe left\n");
    ASSERT_TRUE(parsed) << parsed.error();
    engine::InputScript& script = *parsed;
    const engine::Screen screen{1000, 500, 96};
    std::vector<engine::InputFrame> frames;
    // Frame i starts at i / 50 s, so 0.1, 0.2 and 0.3 fall in frames 5, 10 and 15. Dividing afresh
    // each time keeps rounding errors from adding up and shifting an event that lies on a frame's
    // edge.
    for (int i = 0; i < 20; ++i) frames.push_back(script.next(i / 50.0, 1 / 50.0, screen));

    EXPECT_FALSE(frames[1].pointerPressed);
    EXPECT_TRUE(frames[2].pointerPressed) << "0.05 lies in the frame [0.04, 0.06)";
    EXPECT_TRUE(frames[3].pointerReleased);
    EXPECT_EQ(frames[2].pointerPosition, frames[3].pointerPosition) << "a tap does not move";
    EXPECT_EQ(frames[5].keysPressed, std::vector<engine::Key>{engine::Key::Space});
    EXPECT_EQ(frames[6].keysReleased, std::vector<engine::Key>{engine::Key::Space});
    EXPECT_EQ(frames[5].clickedButtons, std::vector<std::string>{"Play Button"});
    ASSERT_EQ(frames[10].typed.size(), 1u);
    EXPECT_EQ(frames[10].typed[0], (std::pair<std::string, std::string>{"NameField", "Ann Lee"}));
    EXPECT_TRUE(frames[15].pointerPressed);
    EXPECT_GT(frames[15].pointerPosition.x, frames[16].pointerPosition.x) << "a left swipe ends left of its start";
}

TEST(InputScript, AHoldKeepsThePointerDownAndFocusChangesFireOnce) {
    auto parsed = engine::InputScript::parse("at 0.1 hold 0.2\nat 0.5 focus lost\nat 0.6 focus gained\n");
    ASSERT_TRUE(parsed) << parsed.error();
    const engine::Screen screen;
    std::vector<engine::InputFrame> frames;
    for (int i = 0; i < 40; ++i) frames.push_back(parsed->next(i / 50.0, 1 / 50.0, screen));
    EXPECT_TRUE(frames[5].pointerPressed && frames[5].pointerHeld);
    // The hold runs from 0.1 s to 0.1 + 0.2 = 0.3 s, where frame 15 starts, so these frames lie
    // wholly inside it.
    for (int i = 6; i <= 14; ++i) {
        EXPECT_TRUE(frames[i].pointerHeld) << i;
        EXPECT_FALSE(frames[i].pointerPressed || frames[i].pointerReleased) << i;
    }
    EXPECT_TRUE(frames[15].pointerReleased) << "the first frame that ends after 0.3 s";
    EXPECT_FALSE(frames[15].pointerHeld);
    // An empty focus means no change, so each change may show in one frame only: 0.5 s is frame 25
    // and 0.6 s is frame 30.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(frames[i].focus, i == 25   ? std::optional<bool>(false)
                                   : i == 30 ? std::optional<bool>(true)
                                             : std::nullopt)
            << i;
}

TEST(InputScript, EveryTapRepeatsWithinItsWindow) {
    auto parsed = engine::InputScript::parse("every 0.5 tap from 1 until 2");
    ASSERT_TRUE(parsed);
    const engine::Screen screen;
    std::vector<int> pressedFrames;
    for (int i = 0; i < 300; ++i)
        if (parsed->next(i / 60.0, 1 / 60.0, screen).pointerPressed) pressedFrames.push_back(i);
    // At 60 frames a second the taps at 1, 1.5 and 2 s are frames 60, 90 and 120, so the end of
    // the window is included. The loop runs on to 5 s to catch a tap after it.
    EXPECT_EQ(pressedFrames, (std::vector<int>{60, 90, 120}));
}

} // namespace
