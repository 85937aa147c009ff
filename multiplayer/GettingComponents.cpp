#include "multiplayer/GettingComponents.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkRigidBodySync.h"
#include "engine/physics/Physics.h"
#include "game/MultiplayerLink.h"
#include "game/ZerazuScript.h"
#include "multiplayer/NetworkRunnerController.h"

namespace quorzy {

void GettingComponents::onFirstActive() {
    if (!NetworkRunnerController::instance || !NetworkRunnerController::instance->gameStart) return;
    // The local player's object, not just the first one tagged "network": in this first frame the others
    // may not have hidden themselves yet.
    player = multiplayer::localPlayer();
    Components();
}

void GettingComponents::Components() {
    engine::Log& log = engine().log();
    log.line(std::string(player ? player->name : "null") + " game object");
    if (!player) {
        log.line("Player null" + object().name);
        return;
    }
    auto* sync = player->getComponent<net::NetworkRigidBodySync>();
    log.line(std::string(sync ? "NetworkRigidBodySync" : "null") + " its here");
    if (sync) sync->setEnabled(false);
    if (auto* body = player->getComponent<engine::RigidBody>()) body->type = engine::BodyType::Dynamic;
    if (auto* avatar = player->getComponent<ZerazuScript>()) avatar->setEnabled(true);
}

} // namespace quorzy
