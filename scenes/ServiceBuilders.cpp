/*
 * Small assembly functions that give a scene its service objects and wire them to the UI. The
 * connectivity check hangs its panel from the scene's canvas, so the canvas has to be built first,
 * while the checker and the other services are objects of their own.
 */
#include "scenes/ServiceBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "menu/LoadingRotator.h"
#include "menu/NotificationHandler.h"
#include "names/Tags.h"
#include "net/InternetChecker.h"
#include "net/NetworkAPImanager.h"
#include "scenes/UiBuilders.h"

namespace quorzy::scenes {

void buildBackendClient(engine::World& world) { world.create("NetworkAPImanager").addComponent<NetworkAPImanager>(); }

void buildNotificationHandler(engine::World& world) {
    world.create("NotificationHandler").addComponent<NotificationHandler>();
}

void buildConnectivityCheck(engine::World& world, engine::Object& canvas) {
    engine::Object& panel =
        makeImage(world, canvas, "InternetLoadingPanel", {{0.5f, 0.94f}, {}, {420, 60}}, "ui/panel");
    // On the 420-wide panel the text's centre is at 210 + 26 = 236, so its box starts at 56, just
    // where the spinner ends (34 + 22).
    makeText(world, panel, "InternetLoadingText", {{0.5f, 0.5f}, {26, 0}, {360, 60}}, "Checking the connection...", 28);
    makeImage(world, panel, "LoadingImage", {{0, 0.5f}, {34, 0}, {44, 44}}, "ui/spinner")
        .addComponent<LoadingRotator>();
    panel.tag = tags::kBackendWait;
    panel.setActive(false);
    // The checker sits outside the panel, which starts inactive, and reaches it through the
    // pointer set here.
    auto& checker = world.create("InternetChecker").addComponent<InternetChecker>();
    checker.internetLoadingPanel = &panel;
}

} // namespace quorzy::scenes
