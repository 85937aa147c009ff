#include "app/GhostRun.h"

#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/ZerazuScript.h"
#include "replay/RunPlayer.h"
#include "scenes/CharacterArt.h"
#include "scenes/SceneTable.h"

namespace quorzy::app {

namespace {
engine::EngineConfig quietConfig(const replay::RunStart& start) {
    engine::EngineConfig config;
    config.echoLog = false;
    config.screenWidth = start.screenWidth;
    config.screenHeight = start.screenHeight;
    config.screenDpi = start.screenDpi;
    config.version = QUORZY_VERSION;
    return config; // no data folder: its saved values stay in memory
}

// The art of the run's character, as the avatar picks it: character 0 for one without art.
std::string characterSprite(int character) {
    const bool known = character >= 0 && character < scenes::kCharacterCount;
    return std::string(scenes::kCharacters[static_cast<std::size_t>(known ? character : 0)].sprite);
}

// What the player sees of the avatar: its body, which shows the character.
const engine::Object* avatarBody() {
    const ZerazuScript* avatar = ZerazuScript::instance;
    return avatar ? (avatar->player ? avatar->player : &avatar->object()) : nullptr;
}
} // namespace

engine::Result<std::unique_ptr<GhostRun>> GhostRun::start(replay::RunRecord record) {
    std::unique_ptr<GhostRun> run(new GhostRun);
    ScopedStatics own(run->statics_);
    run->frames_ = record.outcome.frames;
    run->sprite_ = characterSprite(record.character());
    run->engine_ = std::make_unique<engine::Engine>(quietConfig(record.start), run->render_, run->audio_);
    scenes::registerAll(run->engine_->scenes());
    run->player_ = std::make_unique<replay::RunPlayer>(*run->engine_, std::move(record), singlePlayerLevels());
    if (auto started = run->player_->start(); !started) {
        run->close();
        return engine::Error{started.error()};
    }
    if (const engine::Object* body = avatarBody())
        if (const auto* art = body->getComponent<engine::SpriteRenderer>()) run->size_ = art->size;
    return run;
}

GhostRun::~GhostRun() {
    ScopedStatics own(statics_);
    close();
}

void GhostRun::close() {
    if (engine_) engine_->shutdown();
    player_.reset();
    engine_.reset();
}

std::optional<GhostPose> GhostRun::advanceTo(double seconds) {
    if (!player_) return std::nullopt;
    ScopedStatics own(statics_);
    // Frames are at least a millisecond long: a sum that differs from the player's only by rounding is
    // the same moment.
    constexpr double kSameMoment = 1e-6;
    bool stepped = false;
    while (played_ < seconds - kSameMoment) {
        // The run's last frame leaves its level for the next scene, which is not worth building: the run
        // ends a frame early.
        const double before = engine_->time().unscaledTime;
        if (++frame_ >= frames_ || !player_->step()) {
            close();
            return std::nullopt;
        }
        played_ += engine_->time().unscaledTime - before;
        stepped = true;
    }
    if (!stepped) return pose_;
    const engine::Object* body = avatarBody();
    pose_.reset();
    if (body)
        pose_ = GhostPose{
            .position = body->position(), .rotation = body->rotation(), .alive = !ZerazuScript::instance->Death};
    return pose_;
}

} // namespace quorzy::app
