/*
 * Ties scene entries to the functions that build them. Nothing is built during registration: the
 * scene manager keeps the functions and runs one when its scene is loaded. The five themed levels
 * share one builder and differ in their entry and theme.
 */
#include "scenes/SceneTable.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"
#include "scenes/MultiplayerScenes.h"
#include "scenes/ServiceBuilders.h"
#include "scenes/Theme.h"

#include <functional>

namespace quorzy::scenes {

namespace {
// Every scene also gets what each scene has: the quest reminder.
void add(engine::SceneManager& scenes, SceneEntry entry, std::function<void(engine::Engine&)> build) {
    scenes.add(std::string(entry.name), entry.buildIndex, [build = std::move(build)](engine::Engine& e) {
        // The scene's own objects are built before the reminder is added.
        build(e);
        buildNotificationHandler(e.world());
    });
}

void addLevel(engine::SceneManager& scenes, SceneEntry entry, const Theme& theme) {
    // The theme is captured by reference, so it has to live as long as the registration does.
    add(scenes, entry, [&theme](engine::Engine& e) { buildLevel(e, theme); });
}
} // namespace

void registerAll(engine::SceneManager& scenes) {
    add(scenes, kMainMenu, buildMainMenu);
    addLevel(scenes, kLevel, levelTheme());
    add(scenes, kMultiplayerWaiting, buildWaitingScene);
    add(scenes, kMultiplayerLevel, buildMultiplayerLevel);
    addLevel(scenes, kSpaceLevel, spaceTheme());
    addLevel(scenes, kBeachLevel, beachTheme());
    addLevel(scenes, kHellLevel, hellTheme());
    addLevel(scenes, kGraveyardLevel, graveyardTheme());
}

} // namespace quorzy::scenes
