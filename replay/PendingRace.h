#pragma once
// A run chosen on a board to race as a ghost. The menu leaves it on an object that survives the scene
// load; the ghost's driver takes it (and removes the object) when the next single-player attempt begins,
// and races it when that attempt is of the run's mode and world.
#include "engine/core/Component.h"
#include "replay/RunRecord.h"

namespace quorzy::replay {

class PendingRace : public engine::Component {
public:
    RunRecord record;
};

} // namespace quorzy::replay
