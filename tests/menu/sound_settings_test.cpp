// Music and sound settings on the real scenes' audio sources, the gameplay music change, and the loading
// indicator's turn.
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "menu/LoadingRotator.h"
#include "scenes/SceneTable.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing_support::HeadlessEngine;

// Runs the real level and menu in a headless engine and reads the audio sources, looked up by the
// name of their object. Preferences are changed in the running game, and a frame is stepped before
// the mute state is read. The test of a silent start does these steps itself, because the frame
// run here would hide a source that is muted too late. The rotator test needs no scene, just an
// object carrying the component.
void openScene(HeadlessEngine& game, std::string_view scene) {
    quorzy::scenes::registerAll(game->scenes());
    game->scenes().load(std::string(scene));
    game->scenes().applyPending();
    game.frame();
}

// The audio source on the scene's object of that name; a missing one ends the test with its name.
engine::AudioSource& sourceOf(HeadlessEngine& game, const char* name) {
    engine::Object* found = game.world().find(name);
    auto* source = found ? found->getComponent<engine::AudioSource>() : nullptr;
    // Thrown instead of asserted: GoogleTest's fatal assertions work just in functions returning
    // void, and this one has to return a reference.
    if (!source) throw std::runtime_error(std::string("no audio source on ") + name);
    return *source;
}

TEST(SoundSettings, EachSettingMutesItsSourcesFromTheNextFrame) {
    const struct {
        const char* name;
        int music, sound; // -1: not saved
        bool musicMuted, effectsMuted;
    } cases[] = {
        {"nothing saved: all play", -1, -1, false, false},
        {"music off", 1, 0, true, false},
        {"sound off", 0, 1, false, true},
        {"both off", 1, 1, true, true},
        {"other values mean on", 2, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessEngine game;
        openScene(game, quorzy::scenes::kLevel.name);
        // A negative value writes nothing, so the key really is absent. The scene has already run
        // a frame, so the sources have to follow a change made during play.
        if (c.music >= 0) game->prefs().setInt("musictoggle", c.music);
        if (c.sound >= 0) game->prefs().setInt("soundtoggle", c.sound);
        game.frame();
        EXPECT_EQ(c.musicMuted, sourceOf(game, "Music").mute());
        for (const char* effects : {"Zerazu", "Spawner", "ScoreManager"})
            EXPECT_EQ(c.effectsMuted, sourceOf(game, effects).mute()) << effects;

        // An explicit 0 is written in every case; where a source was muted, this shows that the
        // mute is lifted again and not just set once.
        game->prefs().setInt("musictoggle", 0);
        game->prefs().setInt("soundtoggle", 0);
        game.frame();
        EXPECT_FALSE(sourceOf(game, "Music").mute()) << "switched back on";
        EXPECT_FALSE(sourceOf(game, "Zerazu").mute()) << "switched back on";
    }
}

TEST(SoundSettings, MusicSavedAsOffIsSilentFromTheStart) {
    HeadlessEngine game;
    // Set before the scene is loaded, so that the music source can be muted while the scene is put
    // in place.
    game->prefs().setInt("musictoggle", 1);
    quorzy::scenes::registerAll(game->scenes());
    game->scenes().load(std::string(quorzy::scenes::kMainMenu.name));
    game->scenes().applyPending();
    EXPECT_TRUE(sourceOf(game, "Music").mute()) << "the music was heard before its first frame";
}

TEST(SoundSettings, TheLevelsMusicChangesAfter135SecondsAndTheMenusNever) {
    HeadlessEngine level;
    openScene(level, quorzy::scenes::kLevel.name);
    // 60 * 134 frames are 134 seconds, and the 120 frames after the first check lead to 136, so
    // the change at 135 lies between the checks with about a second to spare on either side.
    level.frames(60 * 134);
    EXPECT_EQ("music", sourceOf(level, "Music").clip.name);
    level.frames(60 * 2);
    EXPECT_EQ("gameplay", sourceOf(level, "Music").clip.name);
    EXPECT_TRUE(sourceOf(level, "Music").loop);

    HeadlessEngine menu;
    openScene(menu, quorzy::scenes::kMainMenu.name);
    // 140 seconds are well past the moment at which the level changes its music.
    menu.frames(60 * 140);
    EXPECT_EQ("music", sourceOf(menu, "Music").clip.name);
}

TEST(LoadingRotator, TurnsTwoDegreesClockwiseEachFrameWhateverTheFrameTime) {
    // Both runs last one second, but 60 frames turn the image by -120 degrees and 30 frames by
    // -60. A turn scaled by the frame time would give the same angle twice and fail one of them.
    for (const int fps : {60, 30}) {
        SCOPED_TRACE(fps);
        HeadlessEngine game;
        engine::Object& spinner = game.world().create("LoadingImage");
        spinner.addComponent<quorzy::LoadingRotator>();
        game.frames(fps, 1.0 / fps);
        EXPECT_NEAR(-2.0f * static_cast<float>(fps), spinner.rotation(), 1e-3f);
    }
}

} // namespace
