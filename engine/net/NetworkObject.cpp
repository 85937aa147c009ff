/*
 * Ties an object to a NetworkRunner and answers authority questions from that runner's current
 * state. attach supplies the runner, id and owner; onCreate asks for it unless the runner is
 * building the object itself. On destruction the runner is told, except during a despawn it
 * already knows of.
 */
#include "engine/net/NetworkObject.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRunner.h"

namespace net {

namespace {

// Goes depth first, with an object's own components before its children's. This order decides
// which one behaviour() returns when two share an id.
void collect(const engine::Object& object, std::vector<NetworkBehaviour*>& out) {
    for (const auto& c : object.components())
        if (auto* b = dynamic_cast<NetworkBehaviour*>(c.get())) out.push_back(b);
    for (const engine::Object* child : object.children()) collect(*child, out);
}

} // namespace

bool NetworkObject::hasInputAuthority() const {
    return runner_ && runner_->isRunning() && inputAuthority_ == runner_->localPlayer();
}

bool NetworkObject::hasStateAuthority() const { return runner_ && runner_->isHost(); }

NetworkBehaviour* NetworkObject::behaviour(std::uint16_t componentId) const {
    // Id 0 is the constructor's default and means no id, so it never matches.
    for (NetworkBehaviour* b : behaviours_)
        if (b->componentId() == componentId && componentId != 0) return b;
    return nullptr;
}

void NetworkObject::attach(NetworkRunner& runner, wire::NetworkId id, PlayerRef inputAuthority,
                           std::uint16_t templateId) {
    runner_ = &runner;
    id_ = id;
    inputAuthority_ = inputAuthority;
    templateId_ = templateId;
    // The list is a snapshot: behaviours added later are missing until the next attach.
    behaviours_.clear();
    collect(object(), behaviours_);
}

void NetworkObject::onCreate() {
    if (runner_) return;
    if (auto* runner = object().world().findComponent<NetworkRunner>(); runner && !runner->buildingSpawn())
        runner->attachSceneObject(*this);
}

void NetworkObject::onDestroy() {
    if (runner_ && !despawning_) runner_->objectDestroyed(*this);
    runner_ = nullptr;
}

} // namespace net
