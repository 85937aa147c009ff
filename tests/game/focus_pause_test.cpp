// The level pauses when the game loses the focus, if the player asked for it: the sound stops, the frames
// stand still and draw the resume line, and a tap resumes without reaching the avatar.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"
#include "tests/game/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

using level_fixture::Level;

bool overlayDrawn(Level& level) {
    for (const engine::DrawCommand& c : level.e->renderer().list().commands)
        if (c.kind == engine::DrawCommand::Kind::Text && c.asset.starts_with("Paused")) return true;
    return false;
}

TEST(FocusPause, ALostFocusHoldsTheLevelUntilATap) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "pause when away on" : "nothing saved");
        Level level({}, "", 1,
                    asked ? std::map<std::string, std::string>{{"focuspause", "1"}}
                          : std::map<std::string, std::string>{});
        level.e->setFocus(false);
        EXPECT_EQ(level.e->paused(), asked);
        EXPECT_EQ(level.e.soundPaused(), asked) << "the sound stops with it";
        if (!asked) continue;
        const double time = level.e->time().time;
        const float x = level.avatar->object().position().x;
        for (int i = 0; i < 30; ++i) level.e->runPausedFrame({});
        EXPECT_EQ(time, level.e->time().time) << "game time stands still";
        EXPECT_EQ(x, level.avatar->object().position().x);
        EXPECT_TRUE(overlayDrawn(level));

        engine::InputFrame tap;
        tap.pointerPressed = true;
        level.e->runPausedFrame(tap);
        EXPECT_FALSE(level.e->paused());
        EXPECT_FALSE(level.e.soundPaused());
        EXPECT_FALSE(overlayDrawn(level));
        EXPECT_EQ(quorzy::GameStateManager::GameState, quorzy::GameState::Intro) << "the tap did not start the run";
    }
}

} // namespace
