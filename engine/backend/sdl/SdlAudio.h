#pragma once
// Desktop sound on SDL2_mixer. Clips are synthesised once at start-up from the parameter sets in
// assets/sounds/clips.json; an unknown clip name is logged once and plays nothing.
#include "engine/audio/Audio.h"

#include <filesystem>
#include <memory>

namespace engine {

class Log;

class SdlAudio final : public AudioBackend {
public:
    // Falls back to silence (with one log line) when no audio device opens.
    static std::unique_ptr<SdlAudio> open(const std::filesystem::path& assetDir, Log& log);
    ~SdlAudio() override;

    int play(const AudioClip& clip, float volume, bool loop) override;
    void stop(int voice) override;
    bool playing(int voice) const override;
    void setVolume(int voice, float volume) override;
    void pauseAll(bool paused) override;

    struct Impl;

private:
    explicit SdlAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
