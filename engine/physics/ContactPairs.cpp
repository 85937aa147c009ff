#include "engine/physics/ContactPairs.h"

#include "engine/core/Object.h"
#include "engine/physics/PhysicsImpl.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

enum class Hook { TriggerBegin, CollisionBegin, TriggerEnd };

Hook hookOf(bool trigger, bool begins) {
    if (!begins) return Hook::TriggerEnd;
    return trigger ? Hook::TriggerBegin : Hook::CollisionBegin;
}

void callHooks(Object& target, Object& other, Hook hook) {
    // Hooks may add components; those join after this contact.
    const std::size_t count = target.components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (target.destroyPending() || !target.activeInHierarchy()) return;
        Component& c = *target.components()[i];
        if (c.destroyed() || !c.isActiveAndEnabled()) continue;
        switch (hook) {
        case Hook::TriggerBegin: c.onTriggerBegin(other); break;
        case Hook::CollisionBegin: c.onCollisionBegin(other); break;
        case Hook::TriggerEnd: c.onTriggerEnd(other); break;
        }
    }
}

} // namespace

PairKey pairKeyOf(std::uint64_t a, std::uint64_t b) { return {std::min(a, b), std::max(a, b)}; }

void ContactPairs::begin(Collider& a, Collider& b, bool trigger) {
    const PairKey key = pairKeyOf(a.state().id, b.state().id);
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
    auto it = touching_.find(pairKeyOf(a.state().id, b.state().id));
    if (it == touching_.end()) return;
    --it->second.contacts;
    if (a.state().leaving || b.state().leaving) it->second.silent = true;
    changed_.push_back(it->first);
}

void ContactPairs::deliver() {
    // Hooks may remove colliders, which ends their contacts and appends to changed_.
    std::swap(pending_, changed_);
    for (const PairKey key : pending_) {
        auto it = touching_.find(key);
        if (it == touching_.end()) continue;
        Touch& t = it->second;
        if (t.contacts <= 0) {
            if (t.reported && t.trigger && !t.silent) due_.push_back({t, false});
            touching_.erase(it);
        } else if (!t.reported) {
            t.reported = true;
            due_.push_back({t, true});
        }
    }
    pending_.clear();
    for (const Due& d : due_) {
        const Touch& t = d.touch;
        // A contact with an object already on its way out is not delivered to either side, so a pickup
        // taken through one of its colliders can't be taken again through another in the same step. The
        // two sides of one contact both hear it, whatever the first one's hooks destroy.
        if (t.a->object().destroyPending() || t.b->object().destroyPending()) continue;
        notify(*t.a, t.idA, *t.b, t.idB, d);
        notify(*t.b, t.idB, *t.a, t.idA, d);
    }
    due_.clear();
}

void ContactPairs::notify(Collider& self, std::uint64_t selfId, Collider& other, std::uint64_t otherId,
                          const Due& due) {
    // Any hook may disable either collider, which ends the pair for the hooks still to come.
    auto live = [&] { return self.state().id == selfId && other.state().id == otherId; };
    if (!live()) return;
    const Hook hook = hookOf(due.touch.trigger, due.begins);
    Object& target = self.object();
    callHooks(target, other.object(), hook);
    // A collider riding a body on an ancestor also reports to the body's object.
    RigidBody* body = self.state().owner;
    if (live() && body && &body->object() != &target) callHooks(body->object(), other.object(), hook);
}

} // namespace engine
