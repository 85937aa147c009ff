// The settings panel's on/off controls: each plays the click and saves its setting, which the sound
// sources, the renderer's effects and the menu's indicators read every frame.
#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "menu/MainMenuScript.h"
#include "names/SavedKeys.h"

namespace quorzy {

void MainMenuScript::saveToggle(std::string_view key, int toggle) {
    click();
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(key, toggle);
    // Written at once, so a setting survives the game being killed right after the press.
    prefs.save();
}

void MainMenuScript::MusicButton(int toggle) { saveToggle(keys::kMusicToggle, toggle); }
void MainMenuScript::SoundButton(int toggle) { saveToggle(keys::kSoundToggle, toggle); }
void MainMenuScript::BloomButton(int toggle) { saveToggle(keys::kBloomToggle, toggle); }
void MainMenuScript::MotionButton(int toggle) { saveToggle(keys::kMotionToggle, toggle); }

} // namespace quorzy
