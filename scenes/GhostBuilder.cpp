/*
 * Builds the translucent sprite of an earlier run and returns the GhostFlyer that drives it,
 * already given its sprite renderer, an alpha of 0.4 and its fade time.
 */
#include "scenes/GhostBuilder.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "game/ghost/GhostFlyer.h"
#include "scenes/LevelTemplates.h"

namespace quorzy::scenes {

namespace {
constexpr float kGhostAlpha = 0.4f;
constexpr float kGhostFadeSeconds = 0.6f;
} // namespace

GhostFlyer& buildGhost(engine::World& world, const std::string& sprite, engine::Vec2 size) {
    // One layer below the avatar, so the player stays visible where they overlap.
    engine::Object& ghost = makeSprite(world, nullptr, "Ghost", sprite, size, kAvatarLayer - 1);
    ghost.dontDestroyOnLoad();
    auto& art = *ghost.getComponent<engine::SpriteRenderer>();
    art.color.a = 0; // seen from its first pose on
    auto& flyer = ghost.addComponent<GhostFlyer>();
    flyer.sprite = &art;
    flyer.alpha = kGhostAlpha;
    flyer.fadeSeconds = kGhostFadeSeconds;
    return flyer;
}

} // namespace quorzy::scenes
