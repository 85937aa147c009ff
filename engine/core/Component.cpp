/*
 * Turns changes of the enabled flag into hooks and passes timed work to the engine's sequence
 * runner and invoker. Each request carries this component as its owner, which is what the
 * cancelling calls select by.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/sequence/Invoker.h"
#include "engine/sequence/SequenceRunner.h"

namespace engine {

Engine& Component::engine() const { return owner_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is kept but no hook runs. Object::refreshActiveInHierarchy() reads it later: a
    // component disabled while its object is inactive gets no onEnable when the object becomes
    // active.
    if (destroyed_ || awaitingWake_ || !owner_->activeInHierarchy()) return;
    if (enabled) {
        onEnable();
        owner_->world().queueStart(*this);
    } else {
        onDisable();
    }
}

SequenceHandle Component::startSequence(Sequence sequence) {
    // Set before the work is handed over and not cleared by cancelling.
    hasTimedWork_ = true;
    return engine().sequences().start(*this, std::move(sequence));
}

void Component::stopAllSequences() { engine().sequences().cancelOwner(*this); }

void Component::invoke(std::string name, float delay, std::function<void()> call, float repeat) {
    hasTimedWork_ = true;
    engine().invoker().add(*this, std::move(name), delay, repeat, std::move(call));
}

void Component::cancelInvoke(std::string_view name) { engine().invoker().cancel(*this, name); }

void Component::cancelInvoke() { engine().invoker().cancelOwner(*this); }

bool Component::isInvoking(std::string_view name) const { return engine().invoker().pending(*this, name); }

} // namespace engine
