#pragma once
// An earlier run flown again beside the player's: a headless engine of its own plays the run's record a
// frame at a time, in step with the player's attempt, and reports where its avatar is. The game's
// process-wide values are swapped for the ghost's own around everything its engine does (GameStatics.h),
// so nothing of it reaches the player's run, and it runs as `--replay` would in a process of its own.
#include "app/GameStatics.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/Render.h"
#include "game/ghost/GhostFlyer.h"
#include "replay/RunRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace quorzy::replay {
class RunPlayer;
}

namespace quorzy::app {

class GhostRun {
public:
    // Builds the record's level in a new engine; an error when the record does not start.
    static engine::Result<std::unique_ptr<GhostRun>> start(replay::RunRecord record);
    ~GhostRun();
    GhostRun(const GhostRun&) = delete;
    GhostRun& operator=(const GhostRun&) = delete;

    // Plays the run's frames until it has run `seconds` since its start (as the frames' recorded lengths
    // add up), so it keeps time with the player's attempt whatever the two frame rates: its avatar's pose
    // then, or none once the run is over (its record played out; the engine is freed then).
    std::optional<GhostPose> advanceTo(double seconds);
    // The sprite of that run's character and the avatar's size in world units.
    const std::string& sprite() const { return sprite_; }
    engine::Vec2 size() const { return size_; }

private:
    GhostRun() = default;
    void close();

    GameStatics statics_;
    engine::HeadlessRenderBackend render_; // its drawing is never shown
    engine::NullAudioBackend audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<replay::RunPlayer> player_;
    std::uint32_t frames_ = 0; // in the record
    std::uint32_t frame_ = 0;  // played
    double played_ = 0;        // seconds of the run played
    std::optional<GhostPose> pose_;
    std::string sprite_;
    engine::Vec2 size_;
};

} // namespace quorzy::app
