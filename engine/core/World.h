#pragma once
// Owns every live object in creation order and runs their component hooks.
// Components added to an object are woken (onCreate, then onEnable when active) at the next wake point:
// the end of instantiate(), the end of a scene build, or the start of each frame phase. So a template
// builder can set a component's fields before its hooks run.
#include "engine/core/Object.h"
#include "engine/core/WiringCheck.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A template: a plain function that builds an object tree and returns its root.
using Template = std::function<Object&(World&)>;

// The live objects in creation order: a view that skips the slots of removed ones.
class ObjectList {
public:
    using Slots = std::vector<std::unique_ptr<Object>>;
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::unique_ptr<Object>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        Iterator(Slots::const_iterator at, Slots::const_iterator end) : at_(at), end_(end) { skip(); }
        reference operator*() const { return *at_; }
        pointer operator->() const { return &*at_; }
        Iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        void skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        Slots::const_iterator at_, end_;
    };
    explicit ObjectList(const Slots& slots) : slots_(slots) {}
    Iterator begin() const { return {slots_.begin(), slots_.end()}; }
    Iterator end() const { return {slots_.end(), slots_.end()}; }

private:
    const Slots& slots_;
};

class World {
public:
    explicit World(Engine& engine) : engine_(engine) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Engine& engine() const { return engine_; }

    Object& create(std::string name, Object* parent = nullptr);
    // Builds the template, places its root at `position` (world), and wakes the new components.
    Object& instantiate(const Template& build, Vec3 position, Object* parent = nullptr);

    // Marks the object and its children for removal at the end of the frame (or after `delay` seconds).
    void destroy(Object& object, float delay = 0);

    // Lookups consider active objects not pending destroy, in creation order.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findComponent() const {
        for (Component* c : ofType<T>())
            if (live(*c)) return static_cast<T*>(c);
        return nullptr;
    }
    template <class T> std::vector<T*> findComponents() const {
        std::vector<T*> found;
        found.reserve(ofType<T>().size());
        forEachComponent<T>([&](T& c) { found.push_back(&c); });
        return found;
    }
    // Calls `visit(T&)` for each live component of type T, without building a list; `visit` must not add
    // or remove components.
    template <class T, class Visit> void forEachComponent(Visit&& visit) const {
        for (Component* c : ofType<T>())
            if (live(*c)) visit(*static_cast<T*>(c));
    }

    ObjectList objects() const { return ObjectList(objects_); }
    std::size_t objectCount() const { return liveObjects_; }
    // Counts the re-parentings that may have changed which colliders belong to one thing: those of objects
    // with components or children (a childless object still being built has no collider to affect).
    std::uint64_t hierarchyChanges() const { return hierarchyChanges_; }

    // Frame phases, called by Engine in the documented order.
    void wakePending();
    void startPending();
    void forEachRunningComponent(const std::function<void(Component&)>& call);
    void updateRunningComponents(float dt);
    void stepRunningComponents(float dt);
    void releaseDueDelayedDestroys(double gameTime);
    void flushDestroys();
    // Removes every object that is not persistent, at once (a scene load).
    void destroySceneObjects();
    // Removes everything, persistent objects too.
    void clear();

private:
    friend class Object;
    friend class Component;
    // Component::isActiveAndEnabled spelled out, so the per-frame passes read it without a call.
    static bool activeAndEnabled(const Component& c) { return c.enabled_ && c.owner_->activeInHierarchy(); }
    static bool live(const Component& c) { return !c.destroyed_ && activeAndEnabled(c); }
    static bool running(const Component& c) {
        return !c.destroyed_ && c.started_ && activeAndEnabled(c) && !c.owner_->destroyPending();
    }
    void queueWake(Component& component) { wakeQueue_.push_back(&component); }
    void queueStart(Component& component);
    void markForDestroy(Object& object);
    void removeMarked();
    // Drops the removed objects' entries from every list and frees them.
    void compact();

    // Components of one type in creation order. A type's list is built on its first lookup and then kept
    // up to date as components come and go, so per-frame lookups (sprites, UI) walk only their own kind.
    template <class T> const std::vector<Component*>& ofType() const {
        const std::size_t slot = typeSlot<T>();
        if (slot >= typeCache_.size()) typeCache_.resize(slot + 1);
        std::unique_ptr<TypeCache>& cache = typeCache_[slot];
        if (!cache) {
            cache = std::make_unique<TypeCache>();
            cache->matches = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            for (Component* c : components_)
                if (cache->matches(c)) cache->items.push_back(c);
            cachesOf_.clear();
        }
        return cache->items;
    }
    // A small number for each type looked up, handed out on its first lookup in the process, so a lookup
    // finds its list by index instead of hashing the type's name.
    static std::size_t nextTypeSlot();
    template <class T> static std::size_t typeSlot() {
        static const std::size_t slot = nextTypeSlot();
        return slot;
    }
    void registerComponent(Component& component);
    template <class Hook> void runHooks(std::vector<Component*>& list, bool Component::*has, Hook&& call);
    struct TypeCache {
        bool (*matches)(const Component*) = nullptr;
        std::vector<Component*> items;
    };
    mutable std::vector<std::unique_ptr<TypeCache>> typeCache_; // by typeSlot, null until looked up
    // For each concrete component type met, the caches it belongs to; forgotten when a cache is added.
    // Keyed by the type's info object, which hashes without reading its name.
    mutable std::unordered_map<const std::type_info*, std::vector<TypeCache*>> cachesOf_;

    Engine& engine_;
    // Removed objects leave a null slot here and wait in removed_, their components flagged destroyed in
    // the lists below, until so many are removed that one compaction costs no more than they did.
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<std::unique_ptr<Object>> removed_;
    std::size_t liveObjects_ = 0;
    std::uint64_t objectsMade_ = 0; // the last serial given
    std::size_t removedComponents_ = 0;
    std::vector<Component*> components_;
    // The components whose type has an update or physicsStep hook, in creation order; a component leaves
    // when its type turns out to have none, or when it is destroyed.
    std::vector<Component*> updaters_;
    std::vector<Component*> steppers_;
    std::vector<Component*> wakeQueue_;
    std::vector<Component*> startQueue_;
    WiringCheck wiring_;
    std::vector<Object*> marked_; // marked for destroy since the last removal
    struct DelayedDestroy {
        Object* object;
        double due;
    };
    std::vector<DelayedDestroy> delayed_;
    bool anyMarked_ = false;
    std::uint64_t hierarchyChanges_ = 0;
};

} // namespace engine
