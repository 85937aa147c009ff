#include "engine/physics/Physics.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/OverlapPass.h"
#include "engine/physics/PhysicsImpl.h"

#include <box2d/box2d.h>

// Box2D times the parts of every step for a profile we never read, asking the system clock about fifteen
// times a step. The library calls these through the dynamic linker, so defining them here replaces its
// own: the profile reads zero and a step makes no clock call. This file is linked wherever a world is.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }

namespace engine {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider& colliderOf(b2Fixture* fixture) { return *reinterpret_cast<Collider*>(fixture->GetUserData().pointer); }

// A stand-in's contacts are the overlap pass's to report.
bool onStandIn(b2Contact* contact) {
    return !colliderOf(contact->GetFixtureA()).state().owner || !colliderOf(contact->GetFixtureB()).state().owner;
}

} // namespace

// Feeds Box2D's contact events to ContactPairs and keeps an object's own colliders apart.
class ContactBridge final : public b2ContactListener, public b2ContactFilter {
public:
    explicit ContactBridge(ContactPairs& pairs) : pairs_(pairs) {}

    void BeginContact(b2Contact* contact) override {
        if (onStandIn(contact)) return;
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        pairs_.begin(colliderOf(a), colliderOf(b), a->IsSensor() || b->IsSensor());
    }
    void EndContact(b2Contact* contact) override {
        if (onStandIn(contact)) return;
        pairs_.end(colliderOf(contact->GetFixtureA()), colliderOf(contact->GetFixtureB()));
    }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return !partsOfOneThing(colliderOf(a).object(), colliderOf(b).object());
    }

private:
    ContactPairs& pairs_;
};

bool partsOfOneThing(const Object& x, const Object& y) {
    const auto isAncestor = [](const Object& ancestor, const Object& object) {
        for (const Object* p = object.parent(); p; p = p->parent())
            if (p == &ancestor) return true;
        return false;
    };
    return &x == &y || isAncestor(x, y) || isAncestor(y, x);
}

Pose poseOf(const Object::WorldPose& world) { return {{world.position.x, world.position.y}, world.rotation}; }

Pose objectPose(const Object& object) { return poseOf(object.worldPose()); }

Physics::Impl::Impl()
    : bridge(std::make_unique<ContactBridge>(contacts)), overlaps(std::make_unique<OverlapPass>(contacts)),
      world(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {
    world->SetContactListener(bridge.get());
    world->SetContactFilter(bridge.get());
}

Physics::Impl::~Impl() {
    // Components outliving the physics forget it, so they never reach into a freed world.
    for (RigidBody* b : bodies) b->state() = {};
    for (Collider* c : colliders) c->state() = {};
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::setGravity(Vec2 gravity) { impl_->world->SetGravity(b2Vec2(gravity.x, gravity.y)); }

Vec2 Physics::gravity() const {
    const b2Vec2 g = impl_->world->GetGravity();
    return {g.x, g.y};
}

void Physics::step(World& world, float dt) {
    Impl& p = *impl_;
    p.syncBodies();
    p.syncColliders();
    // Before the step, where Box2D tests its own pairs: both see the poses code left.
    p.findOverlaps(world.hierarchyChanges());
    p.syncStandIns();
    p.applyMasses();
    p.world->Step(dt, kVelocityIterations, kPositionIterations);
    p.copyPosesBack();
    p.contacts.deliver();
}

std::size_t Physics::bodyCount() const {
    std::size_t count = impl_->overlaps->size();
    for (RigidBody* rb : impl_->bodies)
        if (rb->state().body) ++count;
    return count;
}

} // namespace engine
