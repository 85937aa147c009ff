#pragma once
// Plays a run record back. `start` puts the engine where the attempt began (saved values, clocks, random
// state, run values, screen, wall clock) and builds its level; each `step` runs the next recorded frame.
// The replay is recorded as it plays, so `verdict` can compare how it ended with how the record says.
// The engine should keep its saved values in memory: a replay writes nothing of the player's.
#include "engine/core/Result.h"
#include "replay/FrameStream.h"
#include "replay/RunRecord.h"
#include "replay/RunRecorder.h"

#include <optional>
#include <vector>

namespace engine {
class Engine;
}

namespace quorzy::replay {

class RunPlayer {
public:
    // `levels` as for the recorder: the build indices of the single-player levels.
    RunPlayer(engine::Engine& engine, RunRecord record, std::vector<int> levels);

    engine::Status start();
    bool done() const { return reader_.done(); }
    // Runs the next recorded frame; `quit` adds a close of the window to it.
    engine::Status step(bool quit = false);
    const RunRecord& record() const { return record_; }
    // After the last frame: Ok when the replay ends at the recorded frame, score and state; else what differs.
    engine::Status verdict();

private:
    engine::Engine& engine_;
    RunRecord record_;
    FrameStreamReader reader_;
    RunRecorder recorder_;
    std::optional<RunRecord> replayed_;
};

} // namespace quorzy::replay
