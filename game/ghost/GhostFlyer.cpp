/*
 * Copies the handed pose each frame and derives the sprite's alpha from fade_, which is full while
 * alive.
 */
#include "game/ghost/GhostFlyer.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace quorzy {

void GhostFlyer::update(float) {
    const bool alive = pose && pose->alive;
    if (pose) {
        object().setPosition(pose->position);
        object().setRotation(pose->rotation);
    }
    if (alive) {
        fade_ = 1;
        ++framesAlive_;
    } else {
        // At 0.5 s, a frame of 0.1 s takes off 0.2; zero fadeSeconds hides it at once.
        fade_ = fadeSeconds > 0 ? std::max(0.0f, fade_ - engine().time().unscaledDeltaTime / fadeSeconds) : 0;
    }
    if (sprite) sprite->color.a = shownAlpha();
}

} // namespace quorzy
