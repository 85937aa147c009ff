/*
 * Keeps the first spawner created as the shared instance and, when asked in the right mode, places
 * a peanut group at its own position with a random height shift.
 */
#include "game/spawning/PeanutsSpawner.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/random/Random.h"
#include "game/Modes.h"
#include "names/SavedKeys.h"

namespace quorzy {

void PeanutsSpawner::onCreate() {
    if (!instance) instance = this;
}

void PeanutsSpawner::onDestroy() {
    // A second spawner that goes away must leave the registered one reachable.
    if (instance == this) instance = nullptr;
}

void PeanutsSpawner::BonusRound() {
    check = engine().prefs().getString(keys::kMode);
    if (check != modes::kPlayAndEarn || !peanuts) return;
    engine::Vec3 at = object().position();
    at.y += engine().random().range(-1.0f, 2.0f);
    object().world().instantiate(peanuts, at);
}

} // namespace quorzy
