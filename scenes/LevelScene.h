#pragma once
// Builds a level scene: camera, scenery, avatar, spawner and the level's UI, in the given theme.
namespace engine {
class Engine;
}

namespace quorzy::scenes {

struct Theme;

void buildLevel(engine::Engine& engine, const Theme& theme);

} // namespace quorzy::scenes
