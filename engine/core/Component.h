#pragma once
// A unit of behaviour attached to an Object. The engine calls the hooks; see engine/README.md for the order.
#include "engine/core/BlockPool.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class Object;
class RequiredReferences;
class Sequence;
class SequenceHandle;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // Components come from the block pool: spawning makes and drops them many times a second.
    static void* operator new(std::size_t bytes) { return blocks::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { blocks::give(block, bytes); }

    Object& object() const { return *owner_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Hooks, all optional.
    virtual void onCreate() {}
    virtual void onFirstActive() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // The empty defaults note that the type has no such hook, so later frames skip it without a call
    // (an override must not call them).
    virtual void update(float /*dt*/) { hasUpdate_ = false; }
    virtual void physicsStep(float /*dt*/) { hasPhysicsStep_ = false; }
    virtual void onTriggerBegin(Object& /*other*/) {}
    virtual void onCollisionBegin(Object& /*other*/) {}
    // A trigger contact whose begin was delivered has ended (both sides, after the step).
    virtual void onTriggerEnd(Object& /*other*/) {}
    virtual void onFocus(bool /*focused*/) {}
    virtual void onDestroy() {}

    // Names each scene reference the component can't work without: `need("field", field);`. The engine
    // checks them once, just before onFirstActive, and reports the unset ones.
    virtual void requireReferences(RequiredReferences& /*need*/) const {}

    // Timed sequences owned by this component; they end when it is destroyed or its object deactivated.
    SequenceHandle startSequence(Sequence sequence);
    void stopAllSequences();

    // Delayed calls by name, run on scaled game time. A repeat of 0 calls once.
    void invoke(std::string name, float delay, std::function<void()> call, float repeat = 0);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

private:
    friend class Object;
    friend class World;
    Object* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awaitingWake_ = false;
    bool destroyed_ = false;
    // Cleared by the empty default hooks on their first call.
    bool hasUpdate_ = true;
    bool hasPhysicsStep_ = true;
    // Set once it starts a sequence or a delayed call: only then has a destroy anything of it to cancel.
    bool hasTimedWork_ = false;
};

} // namespace engine
