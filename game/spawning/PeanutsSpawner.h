#pragma once
// Sends the bonus peanut groups of the Play & Earn bonus round, from its own position.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"

#include <string>

namespace quorzy {

class PeanutsSpawner : public engine::Component {
public:
    static inline PeanutsSpawner* instance = nullptr;

    engine::Template peanuts; // scene value: the bonus peanut group

    void requireReferences(engine::RequiredReferences& need) const override { need("peanuts", peanuts); }
    void onCreate() override;
    void onDestroy() override;

    // One bonus group, only in "play&earn".
    void BonusRound();

private:
    std::string check; // the mode at the last call
};

} // namespace quorzy
