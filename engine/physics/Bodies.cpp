// RigidBody: the component, its place in the registry, and keeping its Box2D body and object in step.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsImpl.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace engine {

namespace {

b2BodyType toBox2d(BodyType type) {
    switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

// The settings are plain fields that code can change without a call, so syncBodies compares this
// snapshot with the last one applied.
BodySettings settingsOf(const RigidBody& body) { return {body.type, body.gravityScale, body.mass, body.fixedRotation}; }

// The angle stays in radians here, while objectPose() gives degrees, so the two kinds of pose must
// not be compared with each other.
Pose bodyPose(const b2Body& body) {
    const b2Vec2 p = body.GetPosition();
    return {{p.x, p.y}, body.GetAngle()};
}

// A new body may be nearer than the one the colliders below it ride.
void reresolveTree(Object& object) {
    for (const auto& c : object.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->state().resolved = false;
    for (Object* child : object.children()) reresolveTree(*child);
}

// Disabling, destroying and the destructor all come here; remove() clears `physics`, so later
// calls do nothing.
void leave(RigidBody& body) {
    if (Physics::Impl* physics = body.state().physics) physics->remove(body);
}

b2Body* createBody(b2World& world, const RigidBody& rb, RigidBody::State& s, Pose at) {
    b2BodyDef def;
    def.type = toBox2d(rb.type);
    def.position.Set(at.position.x, at.position.y);
    def.angle = at.angle * kRadiansPerDegree;
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.fixedRotation;
    def.linearVelocity.Set(s.velocity.x, s.velocity.y);
    b2Body* body = world.CreateBody(&def);
    // A b2BodyDef has no field for force, so what addForce() gathered is applied once the body
    // exists.
    if (s.force != Vec2{}) body->ApplyForceToCenter(b2Vec2(s.force.x, s.force.y), true);
    s.velocity = {};
    s.force = {};
    return body;
}

// A change of mass alone calls no setter; it reaches Box2D through massDirty and applyMasses().
void applySettings(b2Body& body, RigidBody::State& s, BodySettings want) {
    if (want.type != s.settings.type) body.SetType(toBox2d(want.type));
    if (want.gravityScale != s.settings.gravityScale) body.SetGravityScale(want.gravityScale);
    if (want.fixedRotation != s.settings.fixedRotation) body.SetFixedRotation(want.fixedRotation);
    // Changing the type or rotation lock recomputes the mass from the fixtures.
    s.massDirty = true;
    s.settings = want;
}

} // namespace

RigidBody::RigidBody() : state_(std::make_unique<State>()) {}
RigidBody::~RigidBody() { leave(*this); }

void RigidBody::onEnable() { engine().physics().impl().add(*this); }
void RigidBody::onDisable() { leave(*this); }
void RigidBody::onDestroy() { leave(*this); }

Vec2 RigidBody::velocity() const {
    if (!state_->body) return state_->velocity;
    const b2Vec2 v = state_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::setVelocity(Vec2 velocity) {
    if (state_->body)
        state_->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    else
        state_->velocity = velocity;
}

// Before the body exists forces add up: (1, 0) then (2, 0) are applied as (3, 0) on creation.
void RigidBody::addForce(Vec2 force) {
    if (state_->body)
        state_->body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        state_->force = state_->force + force;
}

// Only registers the component; syncBodies() creates the Box2D body later.
void Physics::Impl::add(RigidBody& body) {
    RigidBody::State& s = body.state();
    if (s.physics) return;
    s.physics = this;
    s.index = bodies.size();
    bodies.push_back(&body);
    // Counted because one object may carry several bodies; nearestBody() skips objects that have
    // no entry.
    ++bodiesOn[&body.object()];
    reresolveTree(body.object());
}

void Physics::Impl::remove(RigidBody& body) {
    RigidBody::State& s = body.state();
    // Its colliders find another body at the next step.
    while (!s.colliders.empty()) {
        Collider& c = *s.colliders.back();
        // detach() erases the collider from s.colliders, which is what ends this loop. It also
        // destroys the fixture while the body still exists.
        detach(c);
        c.state().resolved = false;
    }
    if (s.body) world->DestroyBody(s.body);
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B] with C's index set to
    // 0. If the body is itself last, it is just popped.
    RigidBody* last = bodies.back();
    bodies[s.index] = last;
    last->state().index = s.index;
    bodies.pop_back();
    if (auto on = bodiesOn.find(&body.object()); --on->second == 0) bodiesOn.erase(on);
    body.state() = {};
}

void Physics::Impl::syncBodies() {
    for (RigidBody* rb : bodies) {
        RigidBody::State& s = rb->state();
        const Pose now = objectPose(rb->object());
        if (!s.body) {
            s.body = createBody(*world, *rb, s, now);
            s.settings = settingsOf(*rb);
            s.massDirty = true;
            // Both saved poses start in step with the new body, so nothing counts as moved until
            // code or the simulation moves it.
            s.objectPose = now;
            s.bodyPose = bodyPose(*s.body);
            continue;
        }
        if (const BodySettings want = settingsOf(*rb); want != s.settings) applySettings(*s.body, s, want);
        // copyPosesBack() refreshes s.objectPose after its own writes, so a difference here comes
        // from elsewhere.
        if (now != s.objectPose) {
            // Moved by code: the body jumps there and keeps its velocity.
            s.body->SetTransform(b2Vec2(now.position.x, now.position.y), now.angle * kRadiansPerDegree);
            // SetTransform doesn't wake a sleeping body.
            s.body->SetAwake(true);
            s.objectPose = now;
            s.bodyPose = bodyPose(*s.body);
        }
    }
}

// Needs syncBodies() to have run, since s.body is used unchecked, and belongs after fixture
// changes, which set massDirty.
void Physics::Impl::applyMasses() {
    for (RigidBody* rb : bodies) {
        RigidBody::State& s = rb->state();
        if (!s.massDirty) continue;
        s.massDirty = false;
        if (s.body->GetType() != b2_dynamicBody) continue;
        // Fixtures have density 1 (triggers 0); scaling keeps their mass distribution.
        b2MassData data;
        s.body->GetMassData(&data);
        // Zero or negative masses become a tiny positive one, because Box2D would replace them
        // with 1.
        const float mass = std::max(rb->mass, b2_epsilon);
        // With fixture mass 4, inertia 2 and a wanted mass of 10, inertia becomes 2 * 10 / 4 = 5.
        // The test avoids dividing by zero when there is no mass to scale from.
        if (data.mass > 0) data.I *= mass / data.mass;
        data.mass = mass;
        s.body->SetMassData(&data);
    }
}

void Physics::Impl::copyPosesBack() {
    for (RigidBody* rb : bodies) {
        RigidBody::State& s = rb->state();
        const Pose now = bodyPose(*s.body);
        // An object whose body did not move is not written to at all.
        if (now == s.bodyPose) continue;
        Object& object = rb->object();
        if (now.position != s.bodyPose.position) {
            // Starts from the object's own position so that z survives.
            Vec3 p = object.position();
            p.x = now.position.x;
            p.y = now.position.y;
            object.setPosition(p);
        }
        if (now.angle != s.bodyPose.angle) object.setRotation(now.angle / kRadiansPerDegree);
        s.bodyPose = now;
        // Read back from the object after the writes; with the old value kept, the next
        // syncBodies() would take this movement for one made by code.
        s.objectPose = objectPose(object);
    }
}

} // namespace engine
