#include "menu/SoundSettigs.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "names/SavedKeys.h"

namespace quorzy {

namespace {
// 1 means off; any other value, and a missing one, means on.
bool switchedOff(engine::Preferences& prefs, std::string_view key) { return prefs.getInt(key, 0) == 1; }
} // namespace

void SoundSettigs::onFirstActive() {
    if (GameplaySource) startSequence(ChangeGameplayMusic());
}

engine::Sequence SoundSettigs::ChangeGameplayMusic() {
    co_await engine::wait(kGameplayMusicDelaySeconds);
    GameplaySource->clip = gameplay;
    GameplaySource->loop = true;
    GameplaySource->play();
}

// Also when enabled: a music source that starts playing on enable is silenced before it is heard.
void SoundSettigs::onEnable() { applySettings(); }

void SoundSettigs::update(float) { applySettings(); }

void SoundSettigs::applySettings() {
    engine::Preferences& prefs = engine().prefs();
    if (!settings_.changed(prefs)) return;
    auto* source = object().getComponent<engine::AudioSource>();
    if (BG) {
        if (source) source->setMute(switchedOff(prefs, keys::kMusicToggle));
    } else if (SFx) {
        const bool muted = switchedOff(prefs, keys::kSoundToggle);
        if (zerazuBullet)
            if (auto* second = zerazuBullet->getComponent<engine::AudioSource>()) second->setMute(muted);
        if (source) source->setMute(muted);
    }
}

} // namespace quorzy
