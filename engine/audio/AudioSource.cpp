/*
 * Plays a clip on one tracked voice, whose id 0 means none, so play() stops the previous voice
 * before starting another.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Engine.h"

namespace engine {

void AudioSource::play() {
    stop();
    if (!clip.empty()) voice_ = engine().audio().backend().play(clip, effectiveVolume(), loop);
}

void AudioSource::stop() {
    if (voice_) engine().audio().backend().stop(voice_);
    voice_ = 0;
}

void AudioSource::playOneShot(const AudioClip& oneShot) {
    // The returned id is dropped, so a later stop(), setMute() or setVolume() does not reach this
    // voice; muting matters just at the start.
    if (!mute_ && !oneShot.empty()) engine().audio().backend().play(oneShot, volume, false);
}

bool AudioSource::isPlaying() const { return voice_ && engine().audio().backend().playing(voice_); }

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    if (voice_) engine().audio().backend().setVolume(voice_, effectiveVolume());
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (voice_) engine().audio().backend().setVolume(voice_, effectiveVolume());
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

} // namespace engine
