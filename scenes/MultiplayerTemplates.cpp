#include "scenes/MultiplayerTemplates.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkSceneManager.h"
#include "multiplayer/NetworkRunnerController.h"

namespace quorzy::scenes {

namespace {

engine::Object& buildRunner(engine::World& world) {
    engine::Object& root = world.create("NetworkRunner");
    root.addComponent<net::NetworkRunner>();
    root.addComponent<net::NetworkSceneManager>();
    return root;
}

} // namespace

NetworkRunnerController& buildNetworkRunnerController(engine::World& world) {
    auto& controller = world.create("NetworkRunnerController").addComponent<NetworkRunnerController>();
    controller.networkRunnerTemplate = buildRunner;
    return controller;
}

} // namespace quorzy::scenes
