#pragma once
// The level's obstacle spawner. Every level load starts in Intro when the spawner first becomes active.
#include "engine/core/Component.h"

namespace quorzy {

class SpawnerScript : public engine::Component {
public:
    bool bossBattle = false; // a boss is alive

    void onFirstActive() override;
};

} // namespace quorzy
