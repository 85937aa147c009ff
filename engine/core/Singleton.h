#pragma once
// Keep-one-instance components (managers that live for the whole process): the first one created
// takes the static slot and survives scene loads; a later duplicate removes its own object.
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// Call from onCreate. Returns false for a duplicate, whose object is then already marked for removal.
template <class T> bool keepOneInstance(T*& slot, T& self) {
    if (slot && slot != &self) {
        self.object().world().destroy(self.object());
        return false;
    }
    slot = &self;
    self.object().dontDestroyOnLoad();
    return true;
}

// Call from onDestroy, so the slot never points at a destroyed component.
template <class T> void releaseInstance(T*& slot, const T& self) {
    if (slot == &self) slot = nullptr;
}

} // namespace engine
