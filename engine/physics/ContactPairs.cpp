#include "engine/physics/ContactPairs.h"

#include "engine/core/Object.h"
#include "engine/physics/PhysicsImpl.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

void callHooks(Object& target, Object& other, bool trigger) {
    // Hooks may add components; those join after this contact.
    const std::size_t count = target.components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (target.destroyPending() || !target.activeInHierarchy()) return;
        Component& c = *target.components()[i];
        if (c.destroyed() || !c.isActiveAndEnabled()) continue;
        if (trigger)
            c.onTriggerBegin(other);
        else
            c.onCollisionBegin(other);
    }
}

} // namespace

ContactPairs::Key ContactPairs::keyOf(Collider& a, Collider& b) {
    const std::uint64_t x = a.state().id, y = b.state().id;
    return {std::min(x, y), std::max(x, y)};
}

void ContactPairs::begin(Collider& a, Collider& b, bool trigger) {
    const Key key = keyOf(a, b);
    Touch& t = touching_[key];
    t.a = &a;
    t.b = &b;
    t.idA = a.state().id;
    t.idB = b.state().id;
    t.trigger = trigger;
    ++t.contacts;
    changed_.push_back(key);
}

void ContactPairs::end(Collider& a, Collider& b) {
    const Key key = keyOf(a, b);
    auto it = touching_.find(key);
    if (it == touching_.end()) return;
    --it->second.contacts;
    changed_.push_back(key);
}

void ContactPairs::deliver() {
    // Hooks may remove colliders, which ends their contacts and appends to changed_.
    std::swap(pending_, changed_);
    for (const Key key : pending_) {
        auto it = touching_.find(key);
        if (it == touching_.end()) continue;
        Touch& t = it->second;
        if (t.contacts <= 0) {
            touching_.erase(it);
        } else if (!t.reported) {
            t.reported = true;
            due_.push_back(t);
        }
    }
    pending_.clear();
    for (const Touch& t : due_) {
        // A contact with an object already on its way out is not delivered to either side, so a pickup
        // taken through one of its colliders can't be taken again through another in the same step. The
        // two sides of one contact both hear it, whatever the first one's hooks destroy.
        if (t.a->object().destroyPending() || t.b->object().destroyPending()) continue;
        notify(*t.a, t.idA, *t.b, t.idB, t.trigger);
        notify(*t.b, t.idB, *t.a, t.idA, t.trigger);
    }
    due_.clear();
}

void ContactPairs::notify(Collider& self, std::uint64_t selfId, Collider& other, std::uint64_t otherId,
                          bool trigger) {
    // Any hook may disable either collider, which ends the pair for the hooks still to come.
    auto live = [&] { return self.state().id == selfId && other.state().id == otherId; };
    if (!live()) return;
    Object& target = self.object();
    callHooks(target, other.object(), trigger);
    // A collider riding a body on an ancestor also reports to the body's object.
    RigidBody* body = self.state().owner;
    if (live() && body && &body->object() != &target) callHooks(body->object(), other.object(), trigger);
}

} // namespace engine
