#pragma once
// Tells a component that shows or applies saved settings each frame whether they may have changed since
// it last did, so that it reads the store only after a change.
#include "engine/platform/Preferences.h"

#include <cstdint>

namespace quorzy {

class SettingsWatch {
public:
    // True the first time, and whenever the store (or which store it is) changed since the last call.
    bool changed(const engine::Preferences& prefs) {
        if (seen_ == &prefs && generation_ == prefs.generation()) return false;
        seen_ = &prefs;
        generation_ = prefs.generation();
        return true;
    }

private:
    const engine::Preferences* seen_ = nullptr;
    std::uint64_t generation_ = 0;
};

} // namespace quorzy
