/*
 * Derives world transforms from local ones by walking up the parents, and carries activity changes
 * down to components and children. Nothing world-space is cached, so moving a parent shows in its
 * children at the next read. activeInHierarchy_ is cached, however, so whatever changes an active
 * flag or a parent must end in refreshActiveInHierarchy().
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

#include <algorithm>

namespace engine {

Object::Object(World& world, std::string objectName) : name(std::move(objectName)), world_(world) {}

Engine& Object::engine() const { return world_.engine(); }

Object::WorldPose Object::worldPose() const {
    if (!parent_) return {localPosition, localRotation, localScale};
    // One walk up the parents gives all three, with the same arithmetic as asking for each on its own.
    const WorldPose p = parent_->worldPose();
    // Scale is applied before rotation. With a parent at (10, 0), turned 90 degrees and scaled by
    // 2, local (1, 0) becomes (2, 0), then (0, 2), and lands at world (10, 2).
    const Vec2 offset = rotated({localPosition.x * p.scale.x, localPosition.y * p.scale.y}, p.rotation);
    return {{p.position.x + offset.x, p.position.y + offset.y, p.position.z + localPosition.z * p.scale.z},
            p.rotation + localRotation,
            {p.scale.x * localScale.x, p.scale.y * localScale.y, p.scale.z * localScale.z}};
}

Vec3 Object::position() const { return parent_ ? worldPose().position : localPosition; }

void Object::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    const WorldPose p = parent_->worldPose();
    // Undoes worldPose() in reverse order: world (10, 2) under that same parent gives (0, 2),
    // turned back to (2, 0), divided to (1, 0).
    const Vec2 offset = rotated({world.x - p.position.x, world.y - p.position.y}, -p.rotation);
    // An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the local position.
    auto divide = [](float v, float by) { return by != 0 ? v / by : 0.0f; };
    localPosition = {divide(offset.x, p.scale.x), divide(offset.y, p.scale.y),
                     divide(world.z - p.position.z, p.scale.z)};
}

// Angles are summed without wrapping, so 350 under a parent at 20 reads 370.
float Object::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }

void Object::setRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Object::lossyScale() const {
    if (!parent_) return localScale;
    const Vec3 s = parent_->lossyScale();
    return {s.x * localScale.x, s.y * localScale.y, s.z * localScale.z};
}

void Object::setParent(Object* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (!components_.empty() || !children_.empty()) ++world_.hierarchyChanges_;
    // Both are read while the old parent is still in place, and applied once parent_ is the new
    // one, since the setters convert through it. Scale is not kept: localScale stays and the world
    // scale follows the new parent.
    const Vec3 world = position();
    const float worldRotation = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(world);
        setRotation(worldRotation);
    }
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy() : true);
}

// Looks at direct children only and returns the first match, or null.
Object* Object::findChild(std::string_view childName) const {
    for (Object* child : children_)
        if (child->name == childName) return child;
    return nullptr;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent the flag is stored but the effective state stays false, so no hook
    // runs.
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy() : true);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Children depend on this object only through this flag, so if it is unchanged the whole
    // subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) {
        // A component still waiting to wake gets its hooks then, with the state it finds.
        if (c->destroyed() || c->awaitingWake_ || !c->enabled()) continue;
        if (now) {
            c->onEnable();
            world_.queueStart(*c);
        } else {
            c->onDisable();
            // Only sequences end here; calls made with invoke() are not cancelled.
            c->stopAllSequences();
        }
    }
    for (Object* child : children_) child->refreshActiveInHierarchy(now);
}

void Object::attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    // Until this is cleared, setEnabled() and activity changes run no hooks on the component.
    component->awaitingWake_ = true;
    world_.registerComponent(*component);
    world_.queueWake(*component);
    components_.push_back(std::move(component));
}

void Object::dontDestroyOnLoad() {
    Object* root = this;
    while (root->parent_) root = root->parent_;
    // Only the root's flag is read, so a child moved to another tree later takes that tree's
    // setting.
    root->persistent_ = true;
}

bool Object::persistent() const {
    const Object* root = this;
    while (root->parent_) root = root->parent_;
    return root->persistent_;
}

} // namespace engine
