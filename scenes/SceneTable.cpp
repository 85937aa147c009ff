#include "scenes/SceneTable.h"

#include "engine/scene/SceneManager.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"
#include "scenes/Theme.h"

namespace quorzy::scenes {

namespace {
void addLevel(engine::SceneManager& scenes, SceneEntry entry, const Theme& theme) {
    scenes.add(std::string(entry.name), entry.buildIndex, [&theme](engine::Engine& e) { buildLevel(e, theme); });
}
} // namespace

void registerAll(engine::SceneManager& scenes) {
    scenes.add(std::string(kMainMenu.name), kMainMenu.buildIndex, buildMainMenu);
    addLevel(scenes, kLevel, levelTheme());
    scenes.add(std::string(kMultiplayerWaiting.name), kMultiplayerWaiting.buildIndex, buildMultiplayerPlaceholder);
    scenes.add(std::string(kMultiplayerLevel.name), kMultiplayerLevel.buildIndex, buildMultiplayerPlaceholder);
    addLevel(scenes, kSpaceLevel, spaceTheme());
    addLevel(scenes, kBeachLevel, beachTheme());
    addLevel(scenes, kHellLevel, hellTheme());
    addLevel(scenes, kGraveyardLevel, graveyardTheme());
}

} // namespace quorzy::scenes
