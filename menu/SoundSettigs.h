#pragma once
// Applies the music and sound settings to the audio source on its object when it is enabled and at its
// next update after any saved setting changes, and switches the gameplay music to its later clip once,
// 135 s after it first became active.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"
#include "game/SettingsWatch.h"

namespace quorzy {

class SoundSettigs : public engine::Component {
public:
    // Scene values.
    bool BG = false;                               // this source plays music
    bool SFx = false;                              // this source plays sound effects
    engine::Object* zerazuBullet = nullptr;        // a second effect source muted with this one
    engine::AudioSource* GameplaySource = nullptr; // the gameplay music player whose clip changes
    engine::AudioClip gameplay;                    // the clip it changes to

    static constexpr float kGameplayMusicDelaySeconds = 135;

    void onEnable() override;
    void onFirstActive() override;
    void update(float dt) override;

private:
    void applySettings();
    engine::Sequence ChangeGameplayMusic();

    SettingsWatch settings_;
};

} // namespace quorzy
