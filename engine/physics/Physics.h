#pragma once
// 2D rigid bodies and colliders. 1 world unit = 1 metre. Only physics/*.cpp include Box2D.
//
// Each physics step (fixed length, see Time) runs, in order: every running component's physicsStep,
// pushing transforms that code moved into their bodies, stepping the world, copying body poses back to
// their objects, and delivering the step's contacts to the components of both objects: begins
// (onTriggerBegin when either collider is a trigger, else onCollisionBegin) and the ends of trigger pairs
// whose begin was delivered (onTriggerEnd), each once per pair. A contact with an object already pending
// destroy reaches neither side; both sides of one contact hear it even when the first one's hooks destroy
// something. A pair one of whose colliders leaves (disabled, deactivated, destroyed) ends unheard.
//
// A collider on an object without a RigidBody follows its object's transform (code moves it: bullets,
// pickups, zones), and its contacts are reported like any other: trigger against trigger included, each
// pair once per begin. A pair in which neither side is a dynamic body nor a trigger without a RigidBody (a
// kinematic body against a static one, two bare solids such as two bullets) is not reported. Bare solids
// block dynamic bodies; they push nothing else.
//
// A collider belongs to the nearest enabled RigidBody on its object or an ancestor, so a child's collider
// is part of its parent's body; its contacts reach the body's object as well as its own. Colliders of
// one object, or of an object and its descendants, never touch each other.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>

namespace engine {

class World;

class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    void setGravity(Vec2 gravity);
    Vec2 gravity() const;

    // One fixed step of `dt` seconds over every body of `world`.
    void step(World& world, float dt);
    // Bodies moving on their own: one per RigidBody, one per collider on no RigidBody.
    std::size_t bodyCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

enum class BodyType { Static, Kinematic, Dynamic };

class RigidBody : public Component {
public:
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1;
    float mass = 1;
    bool fixedRotation = true;

    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    // Adds a force (newtons) for the next step.
    void addForce(Vec2 force);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct State;
    State& state() { return *state_; }

    RigidBody();
    ~RigidBody() override;

private:
    std::unique_ptr<State> state_;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct State;
    State& state() { return *state_; }

    Collider();
    ~Collider() override;

private:
    std::unique_ptr<State> state_;
};

class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
};

} // namespace engine
