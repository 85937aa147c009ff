#pragma once
// A headless engine for tests: null backends, an optional data folder, and a frame stepper.
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Plays nothing, but keeps the name of every clip started, in order.
class RecordingAudioBackend final : public engine::AudioBackend {
public:
    int play(const engine::AudioClip& clip, float, bool) override {
        played_.push_back(clip.name);
        return 0;
    }
    void stop(int) override {}
    bool playing(int) const override { return false; }
    void setVolume(int, float) override {}
    void pauseAll(bool paused) override { paused_ = paused; }
    const std::vector<std::string>& played() const { return played_; }
    bool paused() const { return paused_; }

private:
    std::vector<std::string> played_;
    bool paused_ = false;
};

class HeadlessEngine {
public:
    explicit HeadlessEngine(std::filesystem::path dataDir = {}, std::uint64_t seed = 1) {
        engine::EngineConfig config;
        config.dataDir = std::move(dataDir);
        config.seed = seed;
        config.echoLog = false;
        engine_ = std::make_unique<engine::Engine>(config, render_, audio_);
    }
    engine::Engine& operator*() { return *engine_; }
    engine::Engine* operator->() { return engine_.get(); }
    engine::World& world() { return engine_->world(); }
    // The clips the game started so far.
    const std::vector<std::string>& played() const { return audio_.played(); }
    bool soundPaused() const { return audio_.paused(); }

    void frame(const engine::InputFrame& input = {}, double seconds = 1.0 / 60) { engine_->runFrame(input, seconds); }
    void frames(int count, double seconds = 1.0 / 60) {
        for (int i = 0; i < count; ++i) frame({}, seconds);
    }

private:
    engine::NullRenderBackend render_;
    RecordingAudioBackend audio_;
    std::unique_ptr<engine::Engine> engine_;
};

// A fresh folder under the system temp dir, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorzy-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testing_support
