#pragma once
// Internal to engine/physics: the state behind Physics, RigidBody and Collider. Box2D types are only
// declared here, so the header stays free of Box2D.
#include "engine/physics/ContactPairs.h"
#include "engine/physics/Physics.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// A pose in world space. Object poses hold degrees, Box2D body poses radians.
struct Pose {
    Vec2 position;
    float angle = 0;
    friend bool operator==(Pose, Pose) = default;
};

Pose objectPose(const Object& object);

// The RigidBody fields a body was last built or updated from.
struct BodySettings {
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1;
    float mass = 1;
    bool fixedRotation = true;
    friend bool operator==(BodySettings, BodySettings) = default;
};

struct RigidBody::State {
    Physics::Impl* physics = nullptr; // set while registered
    std::size_t index = 0;            // in Physics::Impl::bodies
    b2Body* body = nullptr;           // created at the first step after registering
    BodySettings settings;
    bool massDirty = false;
    // Held until the body exists.
    Vec2 velocity;
    Vec2 force;
    // What the object and the body looked like when last synchronised: a difference in the object's pose
    // means code moved it, one in the body's means the simulation did.
    Pose objectPose;
    Pose bodyPose;
    std::vector<Collider*> colliders; // those riding this body
};

enum class ShapeKind { None, Box, Circle };

// The fixture a collider wants, in its body's frame.
struct FixtureShape {
    ShapeKind kind = ShapeKind::None;
    Vec2 size; // box: width and height; circle: x is the radius
    Vec2 centre;
    float degrees = 0;
    bool sensor = false;
};

struct Collider::State {
    Physics::Impl* physics = nullptr; // set while registered
    std::size_t index = 0;            // in Physics::Impl::colliders
    // Unique per registration, never reused, so contact pairs outlive neither side's memory.
    std::uint64_t id = 0;
    ShapeKind kind = ShapeKind::None;
    bool resolved = false;        // decided which body it rides
    Object* parentSeen = nullptr; // the object's parent when resolved; a change means re-resolving
    RigidBody* owner = nullptr;   // the body it rides, or null when it has a rider body of its own
    b2Body* rider = nullptr;      // driven from the object's transform
    Pose riderPose;               // object pose the rider was last placed at
    b2Fixture* fixture = nullptr;
    FixtureShape built;
};

class ContactBridge;

struct Physics::Impl {
    Impl();
    ~Impl();

    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(Collider& collider);
    void remove(Collider& collider);

    // The step's parts, in order.
    void syncBodies();
    void syncColliders();
    void applyMasses();
    void copyPosesBack();

    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    std::uint64_t nextColliderId = 1;
    ContactPairs contacts;
    std::unique_ptr<ContactBridge> bridge;
    std::unique_ptr<b2World> world; // declared last so it goes first, before what its callbacks use

private:
    void resolve(Collider& collider);
    void detach(Collider& collider);
    void dropFixture(Collider& collider);
    void placeRider(Collider& collider, bool sensor);
    void buildFixture(Collider& collider, const FixtureShape& shape);
};

} // namespace engine
