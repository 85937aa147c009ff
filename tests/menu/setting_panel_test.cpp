// The bloom and motion-blur settings, saved in the preferences file, switch the post effects of the level
// and of the main menu from the first frame, and again on the frame after each change; the headless
// game's dump tells which are on.
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "scenes/SceneTable.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::HeadlessEngine;
using testing_support::TempDir;

// Compares the effects in the renderer's draw list, where an optional that holds a value means the
// effect is on, with what the preferences say. The first test writes a preferences file before an
// engine opens the folder, runs a frame for the starting state, then flips both settings in the
// running game and runs another. The second passes the settings on the command line of a separate
// process and reads its dump. A saved 1 means off and other values mean on, while an absent key
// leaves bloom on and motion blur off.
const engine::PostEffects& effectsOf(HeadlessEngine& game) { return game->renderer().list().effects; }

TEST(SettingPanel, SavedTogglesSwitchTheEffects) {
    const struct {
        const char* name;
        std::optional<int> bloom, motion; // absent: not saved
        bool bloomOn, motionOn;
    } cases[] = {
        {"nothing saved: bloom on, motion blur off", {}, {}, true, false},
        {"both 0: both on", 0, 0, true, true},
        {"both 1: both off", 1, 1, false, false},
        {"bloom off, motion blur unsaved", 1, {}, false, false},
        {"other values mean on", 2, -1, true, true},
    };
    // Both scenes go through all five cases, each with an engine and a folder of its own, so no
    // value carries over from the case before.
    for (const auto* scene : {&quorzy::scenes::kLevel, &quorzy::scenes::kMainMenu}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(scene->name) + ": " + c.name);
            TempDir dir;
            {
                engine::Log log;
                engine::Preferences saved(dir.path(), log);
                // An empty optional writes no key, which is not the same as writing 0: motion blur
                // is off without the key and on with 0.
                if (c.bloom) saved.setInt("bloomtoggle", *c.bloom);
                if (c.motion) saved.setInt("motiontoggle", *c.motion);
                // Saved explicitly, and closed at the end of the scope, because the engine below
                // gets these values through the file alone.
                ASSERT_TRUE(saved.save());
            }
            HeadlessEngine game(dir.path());
            quorzy::scenes::registerAll(game->scenes());
            game->scenes().load(std::string(scene->name));
            game->scenes().applyPending();
            game.frame();
            EXPECT_EQ(c.bloomOn, effectsOf(game).bloom.has_value());
            EXPECT_EQ(c.motionOn, effectsOf(game).motionBlur.has_value());

            // Writes the opposite of the state just seen. With nothing saved, bloom is on and gets
            // 1, motion blur is off and gets 0, so the next frame must show both the other way
            // round.
            game->prefs().setInt("bloomtoggle", c.bloomOn ? 1 : 0);
            game->prefs().setInt("motiontoggle", c.motionOn ? 1 : 0);
            game.frame();
            EXPECT_NE(c.bloomOn, effectsOf(game).bloom.has_value()) << "after switching";
            EXPECT_NE(c.motionOn, effectsOf(game).motionBlur.has_value()) << "after switching";
        }
    }
}

TEST(SettingPanel, TheDumpTellsWhichEffectsAreOn) {
    const struct {
        const char* name;
        std::vector<std::string> prefs;
        bool bloom, motionBlur;
    } cases[] = {
        {"nothing saved", {}, true, false},
        {"bloom off, motion blur on", {"--pref", "bloomtoggle=1", "--pref", "motiontoggle=0"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = c.prefs;
        // Two frames are enough, since the effects follow the settings from the first frame on.
        args.insert(args.end(), {"--frames", "2"});
        const testing_support::GameRun run = testing_support::runGame(dir, args);
        // Stops before the dump is read, because a failed start may have left none to index into.
        ASSERT_EQ(0, run.exitCode) << run.output;
        EXPECT_EQ(c.bloom, run.dump["postEffects"]["bloom"]);
        EXPECT_EQ(c.motionBlur, run.dump["postEffects"]["motionBlur"]);
    }
}

} // namespace
