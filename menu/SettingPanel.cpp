#include "menu/SettingPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/render/PostProcess.h"
#include "game/PlaySettings.h"
#include "names/SavedKeys.h"

namespace quorzy {

namespace {
constexpr std::size_t kBloom = 0;
constexpr std::size_t kMotionBlur = 1;
} // namespace

void SettingPanel::onFirstActive() {
    auto* volume = object().getComponent<engine::PostProcessVolume>();
    profile = volume ? &volume->profile : nullptr;
    if (!profile || profile->size() <= kMotionBlur)
        engine().log().line("SettingPanel on " + object().name +
                            ": needs a PostProcessVolume beside it whose profile holds bloom and motion blur");
}

void SettingPanel::update(float) {
    if (!profile || profile->size() <= kMotionBlur) return;
    // 1 means off. A missing bloom setting reads as on, a missing motion blur setting as off. Reduced
    // motion turns both off over the player's own choices, which come back when it is turned off.
    engine::Preferences& prefs = engine().prefs();
    if (!settings_.changed(prefs)) return;
    const bool calm = play_settings::reducedMotion(prefs);
    (*profile)[kBloom].active = !calm && prefs.getInt(keys::kBloomToggle, 0) != 1;
    (*profile)[kMotionBlur].active = !calm && prefs.getInt(keys::kMotionToggle, 1) != 1;
}

} // namespace quorzy
