/*
 * Picks one sprite name with equal use of the whole list as the range; an empty list or a missing
 * renderer leaves the object's look unchanged.
 */
#include "game/scenery/RandomBackgroundScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/random/Random.h"
#include "engine/render/Render.h"

namespace quorzy {

void RandomBackgroundScript::onFirstActive() {
    auto* sprite = object().getComponent<engine::SpriteRenderer>();
    if (!sprite || Backgrounds.empty()) return;
    const int index = engine().random().range(0, static_cast<int>(Backgrounds.size()));
    sprite->sprite = Backgrounds[static_cast<std::size_t>(index)];
}

} // namespace quorzy
