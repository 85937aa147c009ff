// What the runner does with game messages from other peers. Each is decoded and its sender checked before
// anything is applied; what fails is dropped with a log line.
#include "engine/core/Engine.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRigidBodySync.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedString.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/scene/SceneManager.h"

namespace net {

using namespace wire;

// Handles held messages from the front until a scene load becomes pending. With Scene, Spawn and
// Property queued, the Scene message requests a load, the loop stops, and the other two wait for a
// later call.
void NetworkRunner::processBacklog() {
    // A scene load is applied at the end of the frame; what follows it waits for the new scene.
    while (!backlog_.empty() && isRunning() && !engine().scenes().loadPending()) {
        // Moved out and popped first, so nothing a handler or callback does to the queue can touch
        // the message in hand; isRunning() is tested again before the next one.
        Incoming incoming = std::move(backlog_.front());
        backlog_.pop_front();
        handleGame(incoming.sender, incoming.message);
    }
}

void NetworkRunner::handleGame(PlayerRef sender, const Bytes& message) {
    const auto type = peekGameType(message);
    if (!type) return drop(sender, "an unknown game message");
    const bool fromHost = sender.id == 0;
    auto fail = [&](DecodeError error) { drop(sender, std::string("a malformed game message: ") + toString(error)); };
    // RPCs and data may come from any peer, so they are handled before the host check below;
    // handleRpc applies its own authority rules.
    if (*type == GameType::Rpc) {
        auto frame = RpcFrame::decode(message);
        return frame ? handleRpc(sender, *frame) : fail(frame.error());
    }
    if (*type == GameType::Data) {
        auto data = Data::decode(message);
        if (!data) return fail(data.error());
        return raise([&](INetworkRunnerCallbacks& c) { c.OnReliableDataReceived(*this, sender, data->bytes); });
    }
    // Everything else is the host's to say: nobody else moves, spawns or removes objects.
    if (!fromHost) return drop(sender, "a host message from a peer that is not the host");
    switch (*type) {
    case GameType::Spawn:
        if (auto spawn = Spawn::decode(message))
            return handleSpawn(sender, *spawn);
        else
            return fail(spawn.error());
    case GameType::Despawn:
        if (auto despawn = Despawn::decode(message)) {
            // Uses removeObject rather than despawn, which acts only on the host and would forward
            // the message again. An id not known here is ignored.
            if (NetworkObject* object = find({despawn->id})) removeObject(*object);
            return;
        } else
            return fail(despawn.error());
    case GameType::Pose:
        if (auto pose = Pose::decode(message)) {
            if (NetworkObject* object = find({pose->id}))
                if (auto* sync = object->object().getComponentInChildren<NetworkRigidBodySync>()) sync->receive(*pose);
            return;
        } else
            return fail(pose.error());
    case GameType::Property:
        if (auto property = Property::decode(message)) {
            // Each lookup may come up empty, for the object, the behaviour or the property, and
            // the value is then ignored without a log line.
            NetworkObject* object = find({property->id});
            NetworkBehaviour* b = object ? object->behaviour(property->component) : nullptr;
            if (NetworkedString* p = b ? b->property(property->property) : nullptr) p->receive(property->value);
            return;
        } else
            return fail(property.error());
    case GameType::Scene:
        if (auto scene = Scene::decode(message)) {
            // Tested before sessionScene_ changes, so an unknown index leaves the current scene
            // and its record as they were.
            if (!engine().scenes().has(scene->buildIndex)) return drop(sender, "a scene this game does not have");
            sessionScene_ = scene->buildIndex;
            return loadScene(scene->buildIndex);
        } else
            return fail(scene.error());
    // Both returned above; naming them instead of using a default lets the compiler point out a
    // new GameType that has no case.
    case GameType::Rpc:
    case GameType::Data: break;
    }
}

void NetworkRunner::handleRpc(PlayerRef sender, const RpcFrame& frame) {
    const RpcRule* rule = findRpcRule(frame.header.component, frame.header.number);
    if (!rule) return drop(sender, "an unknown RPC");
    // The payload is checked before the object is looked up, so a malformed call is logged even
    // when its object is gone.
    if (!rule->validPayload(frame.payload)) return drop(sender, std::string(rule->name) + " with a malformed payload");
    NetworkObject* object = find({frame.header.object});
    if (!object) return; // gone, or its scene is not loaded here yet
    if (!mayCall(*rule, sender.id, object->inputAuthority().id))
        return drop(sender, std::string(rule->name) + " from a peer without the authority to send it");
    if (rule->targets == RpcTargets::StateAuthority && !isHost())
        return drop(sender, std::string(rule->name) + " meant for the host");
    if (NetworkBehaviour* b = object->behaviour(frame.header.component))
        b->deliverRpc(frame.header.number, frame.payload, {sender, false});
}

} // namespace net
