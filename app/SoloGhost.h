#pragma once
// Flies a ghost beside each single-player attempt the recorder begins: the run chosen on a board for this
// mode and world (replay/PendingRace.h), else the player's own best of this mode and world kept in the
// runs folder. Before each of the player's frames the ghost's run plays on to the same moment of its attempt
// (GhostRun.h; at equal frame rates, its frame of the same number), and the ghost object in the player's
// world shows where its avatar is. With no such run,
// a run that does not decode or start (one log line), or "ghosttoggle" at 1, the attempt has no ghost.
#include "app/GhostRun.h"
#include "replay/RecordStore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace engine {
class Engine;
}

namespace quorzy {
class GhostFlyer;
}

namespace quorzy::replay {
class RunRecorder;
}

namespace quorzy::app {

class SoloGhost {
public:
    SoloGhost(engine::Engine& engine, const replay::RunRecorder& recorder, std::filesystem::path runs);

    // Call before each frame the recorder runs, with that frame's length.
    void beforeFrame(double frameSeconds);

private:
    void begin();
    void end();
    std::optional<replay::RunRecord> chosenRace(const std::string& mode, const std::string& scene);
    std::optional<replay::RunRecord> bestRun(const std::string& mode, const std::string& scene);

    engine::Engine& engine_;
    const replay::RunRecorder& recorder_;
    replay::RecordStore store_;
    std::uint64_t attempt_ = 0;
    double attemptSeconds_ = 0; // played in the attempt, this frame included
    std::unique_ptr<GhostRun> run_;
    GhostFlyer* flyer_ = nullptr; // in the player's world, until end()
};

} // namespace quorzy::app
