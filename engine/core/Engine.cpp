/*
 * Builds the modules and drives them through one frame, running or paused. A running frame goes
 * from time and input through interface handling, physics steps, component updates and due timed
 * work to drawing, and only then to destroys, scene changes and the preferences autosave. A paused
 * frame reads input and draws, without advancing the clock. Shutdown clears the world while the
 * other modules still exist.
 */
#include "engine/core/Engine.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Application.h"
#include "engine/platform/MemoryCredentialStore.h"
#include "engine/platform/Notifications.h"
#include "engine/platform/OfflineWebClient.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/Invoker.h"
#include "engine/sequence/SequenceRunner.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "engine/ui/UI.h"

#include <algorithm>

namespace engine {

namespace {
// Values not flushed by their writer reach the disk within this many seconds.
constexpr double kPrefsAutosaveSeconds = 2.0;
} // namespace

// Order matters: a module is built after those it is given, such as the log before the preferences
// and the time before the sequences. World and SceneManager receive the engine itself, so they
// come last.
Engine::Engine(const EngineConfig& config, RenderBackend& renderBackend, AudioBackend& audioBackend)
    : log_(std::make_unique<Log>()),
      screen_(std::make_unique<Screen>(Screen{config.screenWidth, config.screenHeight, config.screenDpi})),
      time_(std::make_unique<Time>()), random_(std::make_unique<Random>(config.seed)) {
    log_->setEcho(config.echoLog);
    prefs_ = std::make_unique<Preferences>(config.dataDir, *log_);
    app_ = std::make_unique<Application>(config.version);
    web_ = std::make_unique<OfflineWebClient>();
    credentials_ = std::make_unique<MemoryCredentialStore>();
    ads_ = std::make_unique<NoAds>();
    notifications_ = std::make_unique<LoggedNotifications>(*log_);
    wallClock_ = std::make_unique<SystemWallClock>();
    input_ = std::make_unique<Input>();
    sequences_ = std::make_unique<SequenceRunner>(*time_);
    invoker_ = std::make_unique<Invoker>(*time_);
    physics_ = std::make_unique<Physics>();
    renderer_ = std::make_unique<Renderer>(renderBackend);
    audio_ = std::make_unique<Audio>(audioBackend);
    world_ = std::make_unique<World>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

// Runs before any member is released, so onDestroy hooks can still reach the modules through
// engine().
Engine::~Engine() { shutdown(); }

void Engine::runFrame(const InputFrame& frame, double frameSeconds) {
    // One frame may need no physics step or several, depending on the time that has passed.
    const int physicsSteps = time_->beginFrame(frameSeconds);
    input_->begin(frame);
    web_->poll();
    if (frame.quitRequested) app_->quit();

    world_->startPending();
    processUiInput(*world_, *input_, *screen_);

    const float fixed = time_->fixedDeltaTime;
    for (int i = 0; i < physicsSteps; ++i) {
        // Repeated for each step, so that components queued during the previous step are started
        // before this one.
        world_->startPending();
        world_->stepRunningComponents(fixed);
        physics_->step(*world_, fixed);
    }

    world_->startPending();
    const float dt = time_->deltaTime;
    world_->updateRunningComponents(dt);
    sequences_->resumeDue();
    invoker_->runDue();

    renderer_->build(*world_, *screen_);
    renderer_->present();

    sequences_->resumeEndOfFrame();
    // Removal waits until the frame is drawn and the end-of-frame sequences have resumed. A
    // pending scene change comes after the destroys.
    world_->releaseDueDelayedDestroys(time_->time);
    world_->flushDestroys();
    scenes_->applyPending();

    // Unscaled time keeps the interval real when game time is slowed. After a save at 10.0, a
    // change at 10.5 is written by the first frame at or after 12.0; a change at 30 is written in
    // its own frame.
    if (prefs_->dirty() && time_->unscaledTime - lastPrefsSave_ >= kPrefsAutosaveSeconds) {
        prefs_->save();
        lastPrefsSave_ = time_->unscaledTime;
    }
}

void Engine::pause(std::string message) {
    // A second pause keeps the first message and does not log again.
    if (paused_) return;
    paused_ = true;
    pauseMessage_ = std::move(message);
    audio_->backend().pauseAll(true);
    log_->line(pauseMessage_);
}

void Engine::runPausedFrame(const InputFrame& frame) {
    input_->begin(frame);
    const Input& in = *input_;
    // Quitting is checked first and returns without drawing or resuming.
    if (frame.quitRequested || in.keyDown(Key::Escape)) {
        app_->quit();
        return;
    }
    // Only a touch that begins in this frame counts, so a finger already held down when the pause
    // started does not resume the game.
    const bool touched = std::any_of(frame.touches.begin(), frame.touches.end(),
                                     [](const TouchPoint& t) { return t.phase == TouchPoint::Phase::Began; });
    if (in.pointerDown() || touched || in.keyDown(Key::Space) || in.keyDown(Key::Enter)) {
        paused_ = false;
        audio_->backend().pauseAll(false);
        log_->line("Resumed");
    }
    renderer_->build(*world_, *screen_);
    // On the frame that resumes, paused_ is already false and the scene is drawn without the
    // message.
    if (paused_) renderer_->addOverlay(pauseMessage_, *screen_);
    renderer_->present();
}

// The client being replaced is destroyed here, so a reference obtained from web() earlier no
// longer holds; the other setters work the same way.
void Engine::setWeb(std::unique_ptr<WebClient> web) { web_ = std::move(web); }

void Engine::setAds(std::unique_ptr<Ads> ads) { ads_ = std::move(ads); }

void Engine::setNotifications(std::unique_ptr<Notifications> notifications) {
    notifications_ = std::move(notifications);
}

void Engine::setWallClock(std::unique_ptr<WallClock> clock) { wallClock_ = std::move(clock); }

void Engine::setCredentials(std::unique_ptr<CredentialStore> credentials) { credentials_ = std::move(credentials); }

void Engine::setFocus(bool focused) {
    world_->forEachRunningComponent([focused](Component& c) { c.onFocus(focused); });
    // Saved after the hooks, so preferences changed in onFocus are included.
    if (!focused) prefs_->saveIfDirty();
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set before the work, so a later call, including the destructor's, does nothing.
    shutDown_ = true;
    world_->clear();
    // Comes after the clear because onDestroy hooks may still change preferences.
    prefs_->saveIfDirty();
}

} // namespace engine
