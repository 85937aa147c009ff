#pragma once
// Small tests and switches the game makes on scene objects. Objects are told apart by substrings of their
// names ("Enemy", "Shield", "Helper", ...); the test is exact and case-sensitive.
#include "engine/core/Object.h"

#include <string>

namespace quorzy {

inline bool nameContains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The component on the object or on its nearest ancestor that has one: a collider on a child object
// (the visible body of a boss, say) stands for the whole.
template <class T> T* componentInParents(engine::Object& object) {
    for (engine::Object* o = &object; o; o = o->parent())
        if (T* found = o->getComponent<T>()) return found;
    return nullptr;
}

// Shows or hides an object the scene may not have given.
inline void setShown(engine::Object* object, bool shown) {
    if (object) object->setActive(shown);
}

} // namespace quorzy
