#pragma once
// What the window and the headless runs share: the engine's configuration from the command line,
// the scenes, the preferences given with --pref and the first scene.
#include "app/Options.h"
#include "app/ResumeGesture.h"
#include "engine/backend/curl/CurlWebClient.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"
#include "engine/input/InputScript.h"
#include "replay/RunRecorder.h"

#include <filesystem>
#include <memory>

namespace quorzy::app {

// --data-dir, else $XDG_DATA_HOME/quorzy, else ~/.local/share/quorzy.
std::filesystem::path dataDirectory(const Options& options);

engine::EngineConfig engineConfig(const Options& options, int screenWidth, int screenHeight, float screenDpi);

// The desktop web client (libcurl, with picture decoding).
std::unique_ptr<engine::CurlWebClient> desktopWebClient();

// Registers the scenes, applies --pref values, installs `web` for the backend and loads the first scene.
engine::Status startGame(engine::Engine& engine, const Options& options,
                         std::unique_ptr<engine::WebClient> web = desktopWebClient());

// Where rasterised art is kept between runs: $XDG_CACHE_HOME/quorzy, else ~/.cache/quorzy.
std::filesystem::path cacheDirectory();

// The asset folder: $QUORZY_ASSETS when set, else share/quorzy beside the folder of the running binary
// (bin/quorzy when installed, app/quorzy in the build tree, whose share/quorzy links to assets/).
std::filesystem::path assetDirectory();

// The --script input, when one is given; an error names the file and line.
engine::Result<std::optional<engine::InputScript>> loadScript(const Options& options);

// The build indices of the single-player levels, whose attempts are recorded.
std::vector<int> singlePlayerLevels();

// Where run records are kept: runs/ in the data folder.
std::filesystem::path runsDirectory(const Options& options);

// Records each single-player attempt into runs/ in the data folder (see replay/RecordStore.h); a record
// that cannot be saved is logged. Install it before the first scene loads.
std::unique_ptr<replay::RunRecorder> attemptRecorder(engine::Engine& engine, const Options& options, bool window);

// Runs one frame of play through the recorder, or, while the engine is paused, as a paused frame, which
// no record holds: a replay plays as if the pause had never been. The press that resumes is kept from
// the game by `resume`.
void runGameFrame(engine::Engine& engine, replay::RunRecorder& recorder, ResumeGesture& resume,
                  const engine::InputFrame& input, double frameSeconds);

// How many frames the run lasts, when it is bounded.
std::optional<long long> frameLimit(const Options& options);

} // namespace quorzy::app
