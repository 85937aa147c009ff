#pragma once
// The engine context: created once in main and reached from every component through engine().
// It owns the modules and runs one frame in the fixed order documented in engine/README.md.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class Log;
class World;
class Time;
class Random;
class SceneManager;
class SequenceRunner;
class Invoker;
class Input;
struct InputFrame;
class Physics;
class Renderer;
class RenderBackend;
class Audio;
class AudioBackend;
class Preferences;
class Application;
class WebClient;
class CredentialStore;
class Ads;
class Notifications;
class WallClock;
struct Screen;

struct EngineConfig {
    std::uint64_t seed = 1;
    std::filesystem::path dataDir; // where the preferences file lives
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 96;
    bool echoLog = true;
    std::string version = "0.0.0";
};

class Engine {
public:
    // The backends are borrowed and must outlive the engine; headless runs pass the null backends.
    Engine(const EngineConfig& config, RenderBackend& renderBackend, AudioBackend& audioBackend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return *log_; }
    World& world() { return *world_; }
    Time& time() { return *time_; }
    Random& random() { return *random_; }
    SceneManager& scenes() { return *scenes_; }
    SequenceRunner& sequences() { return *sequences_; }
    Invoker& invoker() { return *invoker_; }
    Input& input() { return *input_; }
    Physics& physics() { return *physics_; }
    Renderer& renderer() { return *renderer_; }
    Audio& audio() { return *audio_; }
    Preferences& prefs() { return *prefs_; }
    Application& app() { return *app_; }
    Screen& screen() { return *screen_; }
    // Web requests and the credential store. Until the application installs the desktop ones, no network
    // is reachable and credentials live in memory. Install them before the first request.
    WebClient& web() { return *web_; }
    CredentialStore& credentials() { return *credentials_; }
    void setWeb(std::unique_ptr<WebClient> web);
    void setCredentials(std::unique_ptr<CredentialStore> credentials);
    // Rewarded adverts; none on the desktop unless a service is installed.
    Ads& ads() { return *ads_; }
    void setAds(std::unique_ptr<Ads> ads);
    // Local reminder notifications; until the application installs the desktop's, calls are only logged.
    Notifications& notifications() { return *notifications_; }
    void setNotifications(std::unique_ptr<Notifications> notifications);
    // The local date and time of the device; tests and headless runs may install a fixed one.
    WallClock& wallClock() { return *wallClock_; }
    void setWallClock(std::unique_ptr<WallClock> clock);

    // Runs one frame: `frameSeconds` of unscaled time has passed and `input` is this frame's input.
    void runFrame(const InputFrame& input, double frameSeconds);
    // Delivers an application focus change to every running component.
    void setFocus(bool focused);

    // Pausing holds the game where it is: sound stops, and each frame only draws the scene as it stands
    // with `message` over it. Game time, physics, updates, sequences and requests stand still, so a
    // paused frame changes nothing a run record replays. A tap, a click, Space or Enter resumes (and is
    // not seen by the game); Escape or closing the window still quits.
    void pause(std::string message);
    bool paused() const { return paused_; }
    // Runs one frame while paused: the input may resume the game or quit it.
    void runPausedFrame(const InputFrame& input);
    // Ends the session: saves preferences and destroys every object (their onDestroy hooks run).
    void shutdown();

private:
    std::unique_ptr<Log> log_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Time> time_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<WebClient> web_; // declared before sequences_ and world_, so it outlives their requests
    std::unique_ptr<CredentialStore> credentials_;
    std::unique_ptr<Ads> ads_;
    std::unique_ptr<Notifications> notifications_;
    std::unique_ptr<WallClock> wallClock_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SequenceRunner> sequences_;
    std::unique_ptr<Invoker> invoker_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    bool shutDown_ = false;
    bool paused_ = false;
    std::string pauseMessage_;
    double lastPrefsSave_ = 0;
};

} // namespace engine
