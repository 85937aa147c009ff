#pragma once
// Audio sources that follow the saved music and sound settings: every sound-effect source of a scene is made
// here, and each scene's music.
#include "engine/audio/Audio.h"

namespace engine {
class Object;
class World;
} // namespace engine

namespace quorzy::scenes {

// Adds an audio source for sound effects, muted while the sound setting is off.
engine::AudioSource& addEffectSource(engine::Object& object);

// A looping music player, muted while the music setting is off; with `later`, it changes to that clip
// 135 s after the scene starts.
engine::Object& buildMusic(engine::World& world, const engine::AudioClip& clip, const engine::AudioClip& later = {});

} // namespace quorzy::scenes
