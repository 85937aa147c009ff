#pragma once
// Keeps a run record of every single-player attempt. It stands between the runner and the engine: each
// frame's input goes through `runFrame`, and the scene manager tells it when a level is built (an attempt
// begins, with the engine's state captured) and left (it ends). A continue reloads the level within the
// same attempt. A finished attempt goes to the sink; `finish` ends the one in play when the session ends.
// A level left before the first tap was no attempt: it is dropped.
#include "engine/scene/SceneManager.h"
#include "replay/FrameStream.h"
#include "replay/RunRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
struct InputFrame;
} // namespace engine

namespace quorzy::replay {

class RunRecorder final : public engine::SceneListener {
public:
    struct Settings {
        std::string build;       // the game's version
        bool window = false;     // frame times come from the window's clock
        std::vector<int> levels; // build indices of the single-player levels
    };
    using Sink = std::function<void(RunRecord)>;

    // Listens to the engine's scene manager until destroyed.
    RunRecorder(engine::Engine& engine, Settings settings, Sink sink);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Records the frame when an attempt is in play, then runs it.
    void runFrame(const engine::InputFrame& input, double frameSeconds);
    // Ends the attempt in play, if any, as it stands.
    void finish();
    // Hands `taken` a copy of the attempt in play as it stands at the end of the frame being run (or of
    // the next one, between frames), which replays to that frame; nothing when no attempt is in play.
    void snapshotAfterFrame(Sink taken);
    bool recording() const { return record_.has_value(); }
    // Counts the attempts begun, so a caller can tell a new attempt from the one before (a restart begins
    // one while another was in play).
    std::uint64_t attemptsBegun() const { return attemptsBegun_; }

    void sceneLeaving() override;
    void sceneBuilding(const std::string& name, int buildIndex) override;

private:
    void begin(const std::string& name, int buildIndex);
    void captureOutcome();

    engine::Engine& engine_;
    Settings settings_;
    Sink sink_;
    std::optional<RunRecord> record_;
    std::optional<FrameStreamWriter> stream_;
    bool continueUsed_ = false; // the continue had been used when the level was last built
    bool wasDead_ = false;
    bool started_ = false;        // the run was in play in some frame
    bool outcomeCurrent_ = false; // taken as the level was left, after the last frame
    std::vector<Sink> snapshots_; // asked for during the frame being run
    std::uint64_t attemptsBegun_ = 0;
};

} // namespace quorzy::replay
