/*
 * Each frame the helper first circles its target, then drags the held pickup one step toward that
 * target and stretches the line to it. Trigger contacts choose and release the pickup;
 * magnetObject and its serial are the state they share with update. The held pointer can outlive
 * its object, so update checks it against the world's list before using it.
 */
#include "game/powerups/HelperScript.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/emitter/Emitter.h"
#include "engine/render/Render.h"
#include "game/ObjectTests.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorzy {

namespace {

bool pullable(const std::string& name) {
    // The refusals must come first, because the single letters below match widely: "Enemy"
    // contains "E" and would otherwise be pulled.
    if (nameContains(name, "Enemy") || nameContains(name, "Bullet")) return false;
    for (const char* part : {"Bomb", "Life", "Drone", "Shield", "M", "E", "G", "A"})
        if (nameContains(name, part)) return true;
    return false;
}

} // namespace

void HelperScript::onFirstActive() { drawLine(false); }

void HelperScript::update(float dt) {
    orbit(dt);
    if (magnetObject && !magnetAlive()) magnetObject = nullptr;
    if (!magnetObject || !target) {
        drawLine(false);
        return;
    }
    const engine::Vec3 at = magnetObject->position();
    const engine::Vec3 goal = target->position();
    const float dx = goal.x - at.x, dy = goal.y - at.y;
    const float distance = std::hypot(dx, dy);
    const float stepLength = magnetSpeed * dt;
    // A pickup within one step lands on the goal instead of overshooting, and the zero test keeps
    // the division below from being 0 / 0. At speed 5 and dt 0.02 a step is 0.1 units.
    if (distance <= stepLength || distance == 0)
        magnetObject->setPosition({goal.x, goal.y, at.z});
    else
        magnetObject->setPosition({at.x + dx / distance * stepLength, at.y + dy / distance * stepLength, at.z});
    drawLine(true);
}

void HelperScript::orbit(float dt) {
    if (!target) return;
    engine::Object& self = object();
    const engine::Vec3 centre = target->position();
    const engine::Vec3 p = self.position();
    const float degrees = rotationSpeed * dt;
    // Turning the offset from the target keeps the orbit's radius; at 10 degrees per second a full
    // circle takes 36 s.
    const engine::Vec2 around = engine::rotated({p.x - centre.x, p.y - centre.y}, degrees);
    // Only the place turns, so the helper's gun keeps facing forward.
    self.setPosition({centre.x + around.x, centre.y + around.y, p.z});
}

// A pickup taken or destroyed ends no contact (nothing is delivered for objects on their way out), so the
// pull also lets go of one that is gone, and not of a later object that took its memory.
bool HelperScript::magnetAlive() const {
    const auto& objects = object().world().objects();
    // The held pointer is only compared here; it is followed below once a live object has matched
    // both address and serial.
    const bool alive = std::any_of(objects.begin(), objects.end(), [this](const auto& o) {
        return o.get() == magnetObject && o->serial() == magnetSerial_ && !o->destroyPending();
    });
    return alive && magnetObject->activeInHierarchy();
}

void HelperScript::onTriggerBegin(engine::Object& other) {
    // The first pickup keeps the pull until it is released, so later contacts are ignored
    // meanwhile.
    if (magnetObject || !pullable(other.name)) return;
    magnetObject = &other;
    magnetSerial_ = other.serial();
}

void HelperScript::onTriggerEnd(engine::Object& other) {
    if (&other == magnetObject) magnetObject = nullptr;
}

void HelperScript::drawLine(bool visible) {
    if (!line) return;
    line->setActive(visible);
    if (!visible) return;
    // Showing the line needs a magnetObject; update asks for it only while one is held.
    const engine::Vec3 a = object().position(), b = magnetObject->position();
    line->setPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, a.z});
    line->setRotation(engine::degreesTowards(a, b));
    if (auto* sprite = line->getComponent<engine::SpriteRenderer>()) sprite->size.x = std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace quorzy
