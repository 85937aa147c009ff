/*
 * Waits for the session controller's gameStart flag, then shows or hides its object once,
 * depending on whether this peer holds input authority.
 */
#include "multiplayer/ObjectAuthorityCheker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "multiplayer/NetworkRunnerController.h"

namespace quorzy {

void ObjectAuthorityCheker::update(float) {
    if (activate || !NetworkRunnerController::instance || !NetworkRunnerController::instance->gameStart) return;
    object().setActive(hasInputAuthority());
    engine().log().line(" Done ");
    activate = true;
}

} // namespace quorzy
