// Colliders: the component, which body each rides, and its Box2D fixture.
//
// A collider rides the nearest registered RigidBody on its object or an ancestor, its shape placed in that
// body's frame. Without one, code moves it and the overlap pass tests it; a solid near a dynamic body also
// gets a static stand-in body in Box2D, placed at its object's pose each step, so it blocks that body.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/OverlapPass.h"
#include "engine/physics/PhysicsImpl.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {

namespace {

// Below this a change in size or placement is rounding, not a reshape worth rebuilding the fixture for.
constexpr float kShapeTolerance = 1e-4f;

ShapeKind kindOf(const Collider& collider) {
    // The exact types first: a failed dynamic_cast compares type names, which costs more than the rest of
    // registering a collider.
    const std::type_info& type = typeid(collider);
    if (&type == &typeid(BoxCollider)) return ShapeKind::Box;
    if (&type == &typeid(CircleCollider)) return ShapeKind::Circle;
    if (dynamic_cast<const BoxCollider*>(&collider)) return ShapeKind::Box;
    if (dynamic_cast<const CircleCollider*>(&collider)) return ShapeKind::Circle;
    return ShapeKind::None;
}

bool near(float a, float b) { return std::abs(a - b) <= kShapeTolerance; }
bool near(Vec2 a, Vec2 b) { return near(a.x, b.x) && near(a.y, b.y); }

// `scale` is the object's lossy scale.
FixtureShape shapeOf(Collider& collider, Vec3 scale) {
    Collider::State& s = collider.state();
    const Object& object = collider.object();
    FixtureShape shape;
    shape.kind = s.kind;
    shape.sensor = collider.isTrigger;
    if (s.kind == ShapeKind::Box) {
        const Vec2 size = static_cast<const BoxCollider&>(collider).size;
        shape.size = {std::abs(size.x * scale.x), std::abs(size.y * scale.y)};
    } else {
        const float radius = static_cast<const CircleCollider&>(collider).radius;
        shape.size = {radius * std::max(std::abs(scale.x), std::abs(scale.y)), 0};
    }
    const Vec2 offset{collider.offset.x * scale.x, collider.offset.y * scale.y};
    shape.centre = offset;
    if (s.owner && &s.owner->object() != &object) {
        // On an ancestor's body: place the shape relative to that object.
        const Object& base = s.owner->object();
        const Vec3 from = base.position(), at = object.position();
        shape.degrees = object.rotation() - base.rotation();
        shape.centre = rotated({at.x - from.x, at.y - from.y}, -base.rotation()) + rotated(offset, shape.degrees);
    }
    return shape;
}

ShapeInputs inputsOf(Collider& collider, Vec3 scale) {
    const Collider::State& s = collider.state();
    const Vec2 size = s.kind == ShapeKind::Box ? static_cast<const BoxCollider&>(collider).size
                                               : Vec2{static_cast<const CircleCollider&>(collider).radius, 0};
    return {collider.isTrigger, size, collider.offset, scale, s.owner};
}

void leave(Collider& collider) {
    if (Physics::Impl* physics = collider.state().physics) physics->remove(collider);
}

} // namespace

bool sameShape(const FixtureShape& a, const FixtureShape& b) {
    return a.kind == b.kind && a.sensor == b.sensor && near(a.size, b.size) && near(a.centre, b.centre) &&
           near(a.degrees, b.degrees);
}

Collider::Collider() : state_(std::make_unique<State>()) {}
Collider::~Collider() { leave(*this); }

void Collider::onEnable() { engine().physics().impl().add(*this); }
void Collider::onDisable() { leave(*this); }
void Collider::onDestroy() { leave(*this); }

void Physics::Impl::add(Collider& collider) {
    Collider::State& s = collider.state();
    if (s.physics) return;
    s.physics = this;
    s.index = colliders.size();
    s.id = nextColliderId++;
    s.kind = kindOf(collider);
    colliders.push_back(&collider);
}

void Physics::Impl::remove(Collider& collider) {
    // Ending its contacts still needs the id.
    collider.state().leaving = true;
    if (collider.state().overlapPairs > 0) overlaps->endPairsOf(collider);
    detach(collider);
    Collider* last = colliders.back();
    colliders[collider.state().index] = last;
    last->state().index = collider.state().index;
    colliders.pop_back();
    collider.state() = {};
}

void Physics::Impl::syncColliders() {
    for (Collider* c : colliders) {
        Collider::State& s = c->state();
        if (!s.resolved || c->object().parent() != s.parentSeen) resolve(*c);
        if (s.kind == ShapeKind::None) continue;
        // One walk up the parents for both the scale and, without a body, the pose.
        const Object::WorldPose world = c->object().worldPose();
        const ShapeInputs inputs = inputsOf(*c, world.scale);
        // The last step left the fixture or the pass's shape matching this one.
        const bool same = s.shapeKnown && inputs == s.shapeFrom && (!s.owner || &s.owner->object() == &c->object());
        if (!same) {
            s.shape = shapeOf(*c, world.scale);
            s.shapeFrom = inputs;
            s.shapeKnown = true;
        }
        if (!s.owner)
            overlaps->place(*c, s.shape, poseOf(world), same);
        else if (!s.fixture || (!same && !sameShape(s.shape, s.built)))
            buildFixture(*c, s.shape);
    }
}

void Physics::Impl::findOverlaps(std::uint64_t hierarchyChanges) {
    bodyFixtures.clear();
    // With no collider on the pass there is nothing for the bodies' fixtures to find.
    if (overlaps->size() > 0)
        for (RigidBody* rb : bodies)
            for (Collider* c : rb->state().colliders)
                if (b2Fixture* f = c->state().fixture)
                    bodyFixtures.push_back({c, f, f->GetBody()->GetType() == b2_dynamicBody});
    overlaps->findContacts(bodyFixtures, hierarchyChanges);
}

void Physics::Impl::syncStandIns() {
    for (Collider* c : overlaps->solidsLeft())
        if (c->state().rider) dropStandIn(*c);
    for (Collider* c : overlaps->nearSolids()) {
        placeStandIn(*c);
        const FixtureShape& shape = overlaps->shapeOf(*c);
        if (!c->state().fixture || !sameShape(shape, c->state().built)) buildFixture(*c, shape);
    }
}

RigidBody* Physics::Impl::nearestBody(Object& object) const {
    for (Object* o = &object; o; o = o->parent()) {
        // Most objects have no body: the count spares looking through their components.
        if (!bodiesOn.contains(o)) continue;
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->state().physics) return body;
    }
    return nullptr;
}

void Physics::Impl::resolve(Collider& collider) {
    Collider::State& s = collider.state();
    if (RigidBody* body = nearestBody(collider.object()); body != s.owner) {
        detach(collider);
        s.owner = body;
        if (body) body->state().colliders.push_back(&collider);
    }
    if (!s.owner && !s.inOverlap && s.kind != ShapeKind::None) overlaps->add(collider);
    s.resolved = true;
    s.parentSeen = collider.object().parent();
}

void Physics::Impl::detach(Collider& collider) {
    Collider::State& s = collider.state();
    dropFixture(collider);
    if (s.rider) dropStandIn(collider);
    if (s.owner) std::erase(s.owner->state().colliders, &collider);
    s.owner = nullptr;
    overlaps->remove(collider);
}

void Physics::Impl::dropFixture(Collider& collider) {
    Collider::State& s = collider.state();
    if (!s.fixture) return;
    if (s.owner) {
        s.owner->state().body->DestroyFixture(s.fixture);
        s.owner->state().massDirty = true;
    } else {
        s.rider->DestroyFixture(s.fixture);
    }
    s.fixture = nullptr;
}

void Physics::Impl::placeStandIn(Collider& collider) {
    Collider::State& s = collider.state();
    const Pose now = objectPose(collider.object());
    const b2Vec2 position(now.position.x, now.position.y);
    if (!s.rider) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = position;
        def.angle = now.angle * kRadiansPerDegree;
        s.rider = world->CreateBody(&def);
        s.riderPose = now;
    } else if (now != s.riderPose) {
        s.rider->SetTransform(position, now.angle * kRadiansPerDegree);
        s.riderPose = now;
    }
}

void Physics::Impl::dropStandIn(Collider& collider) {
    Collider::State& s = collider.state();
    dropFixture(collider);
    world->DestroyBody(s.rider);
    s.rider = nullptr;
}

void Physics::Impl::buildFixture(Collider& collider, const FixtureShape& shape) {
    Collider::State& s = collider.state();
    dropFixture(collider);
    b2Body* body = s.owner ? s.owner->state().body : s.rider;
    ShapeStore store;
    store.build(shape);
    b2FixtureDef def;
    def.shape = &store.shape();
    // Triggers add no mass, so a pickup zone does not shift a body's balance.
    def.density = shape.sensor ? 0.0f : 1.0f;
    def.isSensor = shape.sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    s.fixture = body->CreateFixture(&def);
    s.built = shape;
    if (s.owner) s.owner->state().massDirty = true;
}

} // namespace engine
