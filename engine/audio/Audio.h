#pragma once
// Sound. A clip is named; the window backend synthesises it from the parameter set of that name in
// assets/sounds/clips.json. Headless runs use the null backend and play nothing.
#include "engine/core/Component.h"

#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the clip on a new voice and returns its id (0 when nothing plays).
    virtual int play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual bool playing(int voice) const = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Holds every voice where it is (true) or lets them all go on (false).
    virtual void pauseAll(bool paused) = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    int play(const AudioClip&, float, bool) override { return 0; }
    void stop(int) override {}
    bool playing(int) const override { return false; }
    void setVolume(int, float) override {}
    void pauseAll(bool) override {}
};

class Audio {
public:
    explicit Audio(AudioBackend& backend) : backend_(backend) {}
    AudioBackend& backend() { return backend_; }

private:
    AudioBackend& backend_;
};

class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    bool playOnEnable = false;
    float volume = 1;

    void play();
    void stop();
    void playOneShot(const AudioClip& oneShot);
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void setMute(bool mute);
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;

private:
    float effectiveVolume() const { return mute_ ? 0.0f : volume; }
    int voice_ = 0;
    bool mute_ = false;
};

} // namespace engine
