/*
 * Lets a component reach its NetworkObject and runner by walking up the object tree, and routes
 * its RPCs. A send passes the size, session and permission checks in that order and ends in a
 * forward, a local run or both. Local runs go through deliverRpc, the same entry that received
 * frames use.
 */
#include "engine/net/NetworkBehaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/Protocol.h"

#include <cassert>

namespace net {

using namespace wire;

// The search starts at the component's own object, so the nearest NetworkObject wins when they are
// nested.
NetworkObject* NetworkBehaviour::networkObject() const {
    for (const engine::Object* o = &object(); o; o = o->parent())
        if (auto* found = o->getComponent<NetworkObject>()) return found;
    return nullptr;
}

NetworkRunner* NetworkBehaviour::runner() const {
    NetworkObject* o = networkObject();
    return o ? o->runner() : nullptr;
}

bool NetworkBehaviour::hasInputAuthority() const {
    NetworkObject* o = networkObject();
    return o && o->hasInputAuthority();
}

bool NetworkBehaviour::hasStateAuthority() const {
    NetworkObject* o = networkObject();
    return o && o->hasStateAuthority();
}

NetworkedString* NetworkBehaviour::property(std::uint16_t index) const {
    const auto found = properties_.find(index);
    return found == properties_.end() ? nullptr : found->second;
}

// A number without a handler is ignored silently, and so is a payload that the wrapper made by
// handleRpc cannot decode.
void NetworkBehaviour::deliverRpc(std::uint16_t number, ByteView payload, RpcInfo info) {
    if (auto handler = rpcHandlers_.find(number); handler != rpcHandlers_.end()) handler->second(payload, info);
}

RpcResult NetworkBehaviour::sendRpcBytes(std::uint16_t component, std::uint16_t number, Bytes payload) {
    const RpcRule* rule = findRpcRule(component, number);
    // The code below reads through `rule`, so the pair of component and number must be in the
    // catalogue.
    assert(rule && component == componentId_ &&
           "send only RPCs of this component's id listed in wire/RpcCatalogue.cpp");
    NetworkObject* target = networkObject();
    // The payload moves into the frame, so local runs below must read frame.payload. Building it
    // first also applies the size limit when there is no session.
    const RpcFrame frame{{target ? target->id() : NetworkId{}, component, number}, std::move(payload)};
    if (frame.frameSize() > kMaxRpcFrame) {
        engine().log().line("Network: " + std::string(rule->name) + " of " + std::to_string(frame.frameSize()) +
                            " bytes is over the limit of " + std::to_string(kMaxRpcFrame) + "; neither sent nor run");
        return RpcResult::TooLarge;
    }
    NetworkRunner* session = runner();
    const bool runsOnSender = rule->targets == RpcTargets::All && rule->invokeLocal;
    if (!session || !session->isRunning()) {
        if (runsOnSender) deliverRpc(number, frame.payload, {PlayerRef{}, true});
        return RpcResult::NotConnected;
    }
    const PlayerRef me = session->localPlayer();
    // `target` cannot be null here, because runner() found the session through the same object.
    if (!mayCall(*rule, me.id, target->inputAuthority().id)) {
        engine().log().line("Network: " + std::string(rule->name) + " may not be sent by this peer on object " +
                            std::to_string(target->id().value));
        return RpcResult::NotAllowed;
    }
    // The host is the state authority itself, so the RPC runs at once and nothing is sent.
    if (rule->targets == RpcTargets::StateAuthority && session->isHost()) {
        deliverRpc(number, frame.payload, {me, true});
        return RpcResult::RunLocally;
    }
    // Forwarded before the local run, so RPCs that the handler sends in turn follow this one.
    session->forward(kAllPeers, frame.encode());
    if (runsOnSender) deliverRpc(number, frame.payload, {me, true});
    return RpcResult::Sent;
}

} // namespace net
