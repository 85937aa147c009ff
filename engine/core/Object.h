#pragma once
// A scene object: name, tag, active flag, parent/children, transform and components.
// Objects are owned by the World; destroy() takes effect at the end of the frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "names/Tags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

class Object {
public:
    // Local transform, relative to the parent. It comes first, with the parent and the flags below, so the
    // per-frame passes over thousands of objects (bullets) read one cache line of each.
    Vec3 localPosition;
    float localRotation = 0; // degrees about z
    Vec3 localScale{1, 1, 1};

private:
    Object* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool destroyPending_ = false;

public:
    Object(World& world, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // From the block pool, as components are.
    static void* operator new(std::size_t bytes) { return blocks::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { blocks::give(block, bytes); }

    std::string name;
    std::string tag{quorzy::tags::kUntagged};

    World& world() const { return world_; }
    Engine& engine() const;

    // Active flag of this object alone, and whether it and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // World transform, derived from the parent chain.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const;
    // The three above at once, for code that needs more than one of them.
    struct WorldPose {
        Vec3 position;
        float rotation = 0;
        Vec3 scale{1, 1, 1};
    };
    WorldPose worldPose() const;

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Re-parents; with keepWorld the world position stays where it is.
    void setParent(Object* parent, bool keepWorld = true);
    Object* findChild(std::string_view childName) const;

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T> T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Survives scene loads (applies to the root of its tree).
    void dontDestroyOnLoad();
    bool persistent() const;

    bool destroyPending() const { return destroyPending_; }
    // Unique among the objects the world ever made, so a pointer kept to an object that may be removed can
    // be told apart from a later object made in the same memory.
    std::uint64_t serial() const { return serial_; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);

    World& world_;
    std::size_t slot_ = 0; // in World::objects_
    std::uint64_t serial_ = 0;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
