/*
 * Builds what a run needs from the command line: folders, engine configuration, backend
 * connections, the first scene, the attempt recorder and the frame limit. Most settings fall
 * through a chain, from the option to a preference or environment variable and then to a built-in
 * default. startGame() fixes the order of setup, since the backend addresses are read from
 * preferences that the command line may just have set. runGameFrame() then carries each frame
 * either to the paused engine or through the resume filter into the recorder.
 */
#include "app/Session.h"

#include "engine/backend/curl/CurlWebClient.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/secret/SecretCredentialStore.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/ZerazuScript.h"
#include "multiplayer/SessionServer.h"
#include "names/SavedKeys.h"
#include "net/ServerURL.h"
#include "replay/RecordStore.h"
#include "scenes/SceneTable.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorzy::app {

namespace {
// Screen diagonals that make the device rule answer phone or tablet for --device.
constexpr float kPhoneDiagonalInches = 5.5f;
constexpr float kTabletDiagonalInches = 10;

// Succeeds only when the whole text is one decimal int: "12" and "-3" do, while "", "+5", "12a"
// and a number too large for int do not. `out` may already be written when this returns false
// ("12a" leaves 12), so use it only on success.
bool parseInt(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && ptr == text.data() + text.size();
}
// Installs the web client and the desktop credential store, and sets the backend's base URL: --server-url,
// else the preference "serverURL", else the local backend. A URL that would not be used is refused.
engine::Status connectBackend(engine::Engine& engine, const Options& options, std::unique_ptr<engine::WebClient> web) {
    const std::string url =
        options.serverUrl.value_or(engine.prefs().getString(keys::kServerUrl, net::kLocalServerURL));
    // Checked before anything is installed, so a refused URL leaves net::serverURL and the
    // engine's web client as they were.
    if (auto usable = engine::checkWebUrl(url); !usable) return engine::Error{"server URL " + usable.error()};
    net::serverURL = url;
    engine.setWeb(std::move(web));
    engine.setCredentials(
        std::make_unique<engine::SecretCredentialStore>(engine.log(), dataDirectory(options).string()));
    return engine::Ok{};
}
// quorzy-sessiond's address: --session-server, else the preference "sessionServer", else the local one.
engine::Status pickSessionServer(engine::Engine& engine, const Options& options) {
    const std::string text = options.sessionServer.value_or(
        engine.prefs().getString(multiplayer::kSessionServerKey, std::string(multiplayer::kLocalSessionServer)));
    if (!::net::parseServerAddress(text, multiplayer::sessionServer))
        return engine::Error{"session server '" + text + "' is not HOST:PORT"};
    return engine::Ok{};
}
} // namespace

std::unique_ptr<engine::CurlWebClient> desktopWebClient() {
    engine::CurlWebClient::Settings web;
    web.imageDecoder = std::make_shared<engine::SdlImageDecoder>();
    return std::make_unique<engine::CurlWebClient>(std::move(web));
}

std::filesystem::path dataDirectory(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    // A variable that is set but empty counts as unset, here and in the other folder lookups.
    // Without that, an empty value would give a path relative to the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quorzy";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "quorzy";
    return std::filesystem::current_path() / "quorzy-data";
}

std::filesystem::path cacheDirectory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quorzy";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache" / "quorzy";
    // With neither variable set the path is empty, unlike the data folder, which falls back to one
    // under the current folder.
    return {};
}

std::filesystem::path assetDirectory() {
    if (const char* dir = std::getenv("QUORZY_ASSETS"); dir && *dir) return dir;
    std::error_code error;
    // The link gives the binary's real place whatever the current folder is. For /opt/q/bin/quorzy
    // the two parent_path() calls give /opt/q, and so /opt/q/share/quorzy. If the link cannot be
    // read, the path is relative to the current folder.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::path("share") / "quorzy";
    return binary.parent_path().parent_path() / "share" / "quorzy";
}

engine::EngineConfig engineConfig(const Options& options, int screenWidth, int screenHeight, float screenDpi) {
    engine::EngineConfig config;
    config.seed = options.seed;
    config.dataDir = dataDirectory(options);
    config.screenWidth = screenWidth;
    config.screenHeight = screenHeight;
    config.screenDpi = screenDpi;
    config.version = QUORZY_VERSION;
    if (options.device) {
        // The device rule reads pixels and DPI; pick the DPI that gives the asked-for diagonal.
        const float diagonalPixels = std::hypot(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
        // Replaces the DPI passed in. At 1280x720 the diagonal is about 1468.6 pixels, so a phone
        // gets about 267 DPI and a tablet about 147.
        config.screenDpi = diagonalPixels / (*options.device == "phone" ? kPhoneDiagonalInches : kTabletDiagonalInches);
    }
    return config;
}

// The order matters: scenes are registered before one is looked up, and the --pref values are
// stored before the two connection steps, which read their addresses from the preferences. An
// error returns early and leaves the steps already done in place.
engine::Status startGame(engine::Engine& engine, const Options& options, std::unique_ptr<engine::WebClient> web) {
    ZerazuScript::invincible = options.invincible;
    scenes::registerAll(engine.scenes());
    for (const auto& [key, value] : options.prefs) {
        int number = 0;
        // The type stored follows the text: "1" becomes an int, while "1.5" or "on" stays a
        // string.
        if (parseInt(value, number))
            engine.prefs().setInt(key, number);
        else
            engine.prefs().setString(key, value);
    }
    if (auto connected = connectBackend(engine, options, std::move(web)); !connected) return connected;
    if (auto picked = pickSessionServer(engine, options); !picked) return picked;
    const std::string scene = options.scene.value_or(std::to_string(scenes::kMainMenu.buildIndex));
    int index = 0;
    // Text that parses as an int is taken as a build index only, so a scene named with digits
    // alone could not be picked by name. The default is the main menu's index written as text, and
    // takes the same path.
    const bool byIndex = parseInt(scene, index);
    if (byIndex ? !engine.scenes().has(index) : !engine.scenes().has(scene)) {
        std::string known;
        for (const std::string& name : engine.scenes().names()) known += " " + name;
        return engine::Error{"unknown scene '" + scene + "'; the scenes are:" + known};
    }
    if (byIndex)
        engine.scenes().load(index);
    else
        engine.scenes().load(scene);
    // Applies the load requested above now, so the first scene is in place before the caller runs
    // a frame.
    engine.scenes().applyPending();
    return engine::Ok{};
}

engine::Result<std::optional<engine::InputScript>> loadScript(const Options& options) {
    if (!options.script) return std::optional<engine::InputScript>{};
    auto loaded = engine::InputScript::load(*options.script);
    if (!loaded) return engine::Error{loaded.error()};
    return std::optional<engine::InputScript>{std::move(*loaded)};
}

std::optional<long long> frameLimit(const Options& options) {
    // A frame count wins over a length in seconds, and with neither the run has no limit.
    if (options.frames) return options.frames;
    // Part of a frame counts as a whole one: 1.51 s at 60 fps is 90.6, so 91 frames. The small
    // subtraction keeps rounding noise from adding a frame, so a product of 90.0000000001 still
    // gives 90.
    if (options.seconds) return static_cast<long long>(std::ceil(*options.seconds * options.fps - 1e-9));
    return std::nullopt;
}

std::vector<int> singlePlayerLevels() {
    std::vector<int> levels;
    for (const scenes::SceneEntry& level : scenes::kSinglePlayerLevels) levels.push_back(level.buildIndex);
    return levels;
}

std::filesystem::path runsDirectory(const Options& options) { return dataDirectory(options) / "runs"; }

std::unique_ptr<replay::RunRecorder> attemptRecorder(engine::Engine& engine, const Options& options, bool window) {
    // Shared so that the callback below owns the store and keeps it alive after this function
    // returns. The engine is captured by reference and must outlive the recorder.
    auto store = std::make_shared<replay::RecordStore>(runsDirectory(options));
    return std::make_unique<replay::RunRecorder>(
        engine,
        replay::RunRecorder::Settings{.build = QUORZY_VERSION, .window = window, .levels = singlePlayerLevels()},
        [store, &engine](replay::RunRecord record) {
            if (auto kept = store->add(record); !kept) engine.log().line("Run record not kept: " + kept.error());
        });
}

void runGameFrame(engine::Engine& engine, replay::RunRecorder& recorder, ResumeGesture& resume,
                  const engine::InputFrame& input, double frameSeconds) {
    if (engine.paused()) {
        engine.runPausedFrame(input);
        // The engine was paused before this frame and is not after it, so this input did the
        // resuming. What it still holds down is noted here and stripped from the frames that
        // follow.
        if (!engine.paused()) resume.resumedBy(input);
    } else {
        // The filter runs first, so the recorder and the game get the same frame.
        recorder.runFrame(resume.filter(input), frameSeconds);
    }
}

} // namespace quorzy::app
