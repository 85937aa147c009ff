#pragma once
// Registers every scene (names/Scenes.h) with its builder.
#include "names/Scenes.h"

namespace engine {
class SceneManager;
}

namespace quorzy::scenes {

void registerAll(engine::SceneManager& scenes);

} // namespace quorzy::scenes
