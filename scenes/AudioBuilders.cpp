/*
 * Creates audio sources and puts a SoundSettigs component beside each on the same object, flagged
 * SFx for effects or BG for music.
 */
#include "scenes/AudioBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "menu/SoundSettigs.h"

namespace quorzy::scenes {

engine::AudioSource& addEffectSource(engine::Object& object) {
    auto& source = object.addComponent<engine::AudioSource>();
    object.addComponent<SoundSettigs>().SFx = true;
    return source;
}

engine::Object& buildMusic(engine::World& world, const engine::AudioClip& clip, const engine::AudioClip& later) {
    engine::Object& music = world.create("Music");
    auto& source = music.addComponent<engine::AudioSource>();
    source.clip = clip;
    source.loop = true;
    source.playOnEnable = true;
    auto& settings = music.addComponent<SoundSettigs>();
    settings.BG = true;
    // Without a later clip both fields stay unset and the music keeps looping its first clip.
    if (!later.empty()) {
        settings.GameplaySource = &source;
        settings.gameplay = later;
    }
    return music;
}

} // namespace quorzy::scenes
