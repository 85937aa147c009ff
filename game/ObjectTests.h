#pragma once
// Small tests and switches the game makes on scene objects. Objects are told apart by substrings of their
// names ("Enemy", "Shield", "Helper", ...); the test is exact and case-sensitive.
#include "engine/core/Object.h"

#include <string>

namespace quorzy {

inline bool nameContains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Shows or hides an object the scene may not have given.
inline void setShown(engine::Object* object, bool shown) {
    if (object) object->setActive(shown);
}

} // namespace quorzy
