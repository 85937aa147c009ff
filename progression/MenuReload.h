#pragma once
// When a persistent manager reloads its saved state and redraws its list: once on each arrival in the
// main menu (build index 0) from any other scene, and not again while the menu stays.
#include "names/Scenes.h"

namespace quorzy {

class MenuReload {
public:
    // Called every frame with the active scene's build index; true when the reload is due now.
    bool due(int activeIndex) {
        if (activeIndex != scenes::kMainMenu.buildIndex) {
            done_ = false;
            return false;
        }
        if (done_) return false;
        done_ = true;
        return true;
    }
    // The reload has just run (at first activation).
    void markDone() { done_ = true; }

private:
    bool done_ = false;
};

} // namespace quorzy
