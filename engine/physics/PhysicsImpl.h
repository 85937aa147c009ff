#pragma once
// Internal to engine/physics: the state behind Physics, RigidBody and Collider. Box2D types are only
// declared here, so the header stays free of Box2D.
#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/physics/ContactPairs.h"
#include "engine/physics/Physics.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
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
Pose poseOf(const Object::WorldPose& world);

// Colliders of one object, or of an object and its descendants, make up one thing and never touch.
bool partsOfOneThing(const Object& x, const Object& y);

// The RigidBody fields a body was last built or updated from.
struct BodySettings {
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1;
    float mass = 1;
    bool fixedRotation = true;
    friend bool operator==(BodySettings, BodySettings) = default;
};

struct RigidBody::State {
    static void* operator new(std::size_t bytes) { return blocks::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { blocks::give(block, bytes); }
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

// Equal up to rounding: a smaller change is not worth rebuilding a shape for.
bool sameShape(const FixtureShape& a, const FixtureShape& b);

// What a collider's FixtureShape is worked out from when it rides its own object's body or none: the same
// inputs give the same shape, so a collider whose inputs stand keeps the shape it has.
struct ShapeInputs {
    bool trigger = false;
    Vec2 size; // box: its size; circle: x is the radius
    Vec2 offset;
    Vec3 scale;
    const RigidBody* owner = nullptr;
    friend bool operator==(const ShapeInputs&, const ShapeInputs&) = default;
};

struct Collider::State {
    static void* operator new(std::size_t bytes) { return blocks::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { blocks::give(block, bytes); }
    // What every step reads comes first, so thousands of bullets are synchronised through as few cache
    // lines as they can be.
    ShapeKind kind = ShapeKind::None;
    bool resolved = false; // decided which body it rides
    // The shape of the last step and what it came from; a shape on an ancestor's body is worked out anew.
    bool shapeKnown = false;
    // Without an owner: in the overlap pass, and, for a solid near a dynamic body, a static stand-in body
    // placed at the object's pose each step so the body is blocked by it.
    bool inOverlap = false;
    Object* parentSeen = nullptr; // the object's parent when resolved; a change means re-resolving
    RigidBody* owner = nullptr;   // the body it rides, or null when code moves it (the overlap pass tests it)
    std::size_t overlapIndex = 0;
    ShapeInputs shapeFrom;
    FixtureShape shape;
    Physics::Impl* physics = nullptr; // set while registered
    std::size_t index = 0;            // in Physics::Impl::colliders
    // Unique per registration, never reused, so contact pairs outlive neither side's memory.
    std::uint64_t id = 0;
    int overlapPairs = 0;         // pairs the overlap pass holds as touching, either side
    b2Body* rider = nullptr;      // the stand-in
    Pose riderPose;               // object pose the stand-in was last placed at
    b2Fixture* fixture = nullptr; // on the owner's body or the stand-in
    FixtureShape built;           // what the fixture was built from
    bool leaving = false;         // being removed: its pairs end silently
};

// A fixture of a Box2D body, as the overlap pass queries with it.
struct BodyFixture {
    Collider* collider = nullptr;
    const b2Fixture* fixture = nullptr;
    bool dynamic = false;
};

class ContactBridge;
class OverlapPass;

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
    // `hierarchyChanges` is World::hierarchyChanges(), so the pass knows when ancestry may have changed.
    void findOverlaps(std::uint64_t hierarchyChanges);
    void syncStandIns();
    void applyMasses();
    void copyPosesBack();

    std::vector<RigidBody*> bodies;
    std::unordered_map<const Object*, int> bodiesOn; // registered bodies by object, those with any
    std::vector<Collider*> colliders;
    std::uint64_t nextColliderId = 1;
    ContactPairs contacts;
    std::unique_ptr<ContactBridge> bridge;
    std::unique_ptr<OverlapPass> overlaps;
    std::vector<BodyFixture> bodyFixtures; // reused each step
    std::unique_ptr<b2World> world;        // declared last so it goes first, before what its callbacks use

private:
    // The registered RigidBody on the object or its nearest ancestor with one, if any.
    RigidBody* nearestBody(Object& object) const;
    void resolve(Collider& collider);
    void detach(Collider& collider);
    void dropFixture(Collider& collider);
    void placeStandIn(Collider& collider);
    void dropStandIn(Collider& collider);
    void buildFixture(Collider& collider, const FixtureShape& shape);
};

} // namespace engine
