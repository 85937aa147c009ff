#pragma once
// A component of a networked object that takes part in the session: it hears the object's spawn and
// despawn and players coming and going, handles and sends the RPCs of its component id, and holds
// replicated properties (NetworkedString).
//
//   class NetworkCharacter : public net::NetworkBehaviour {
//       NetworkCharacter() : NetworkBehaviour(net::wire::kNetworkCharacterComponent) {
//           handleRpc(net::wire::rpcs::UpdatePlayerScore, [this](const auto& p, net::RpcInfo) { myScore = p.score; });
//       }
//       void OnPlayerDeath(bool dead) { sendRpc(net::wire::rpcs::UpdatePlayerDeath, {dead}); }
//   };
#include "engine/core/Component.h"
#include "engine/net/SessionTypes.h"
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/RpcCatalogue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <type_traits>

namespace net {

class NetworkObject;
class NetworkRunner;
class NetworkedString;

struct RpcInfo {
    PlayerRef source; // who sent it (the local player when it runs on the sender)
    bool local = false;
};

enum class RpcResult {
    Sent,         // on its way (and run here too when the RPC runs on its sender)
    RunLocally,   // run here only: the host sending to itself
    NotConnected, // no session: not sent; run here when the RPC runs on its sender
    NotAllowed,   // this peer may not send it on this object (logged)
    TooLarge,     // over the frame limit: neither sent nor run (logged)
};

class NetworkBehaviour : public engine::Component {
public:
    explicit NetworkBehaviour(std::uint16_t componentId = 0) : componentId_(componentId) {}
    std::uint16_t componentId() const { return componentId_; }

    // The NetworkObject on this object or its nearest parent, and its runner (null outside a session).
    NetworkObject* networkObject() const;
    NetworkRunner* runner() const;
    bool hasInputAuthority() const;
    bool hasStateAuthority() const;

    // Session hooks, on every peer.
    virtual void spawned() {}
    virtual void despawned() {}
    virtual void playerJoined(PlayerRef) {}
    virtual void playerLeft(PlayerRef) {}

    // Called by the runner with a frame that passed every check.
    void deliverRpc(std::uint16_t number, wire::ByteView payload, RpcInfo info);
    NetworkedString* property(std::uint16_t index) const;
    const std::map<std::uint16_t, NetworkedString*>& properties() const { return properties_; }

protected:
    template <class Payload>
    void handleRpc(wire::Rpc<Payload> rpc, std::type_identity_t<std::function<void(const Payload&, RpcInfo)>> handler) {
        rpcHandlers_[rpc.number] = [handler = std::move(handler)](wire::ByteView payload, RpcInfo info) {
            if (auto decoded = Payload::decode(payload)) handler(*decoded, info);
        };
    }
    // Sends by the RPC's rule (wire/RpcCatalogue.h): who may send it, who runs it, whether it runs here.
    template <class Payload> RpcResult sendRpc(wire::Rpc<Payload> rpc, const std::type_identity_t<Payload>& payload) {
        return sendRpcBytes(rpc.component, rpc.number, payload.encode());
    }

private:
    friend class NetworkedString;
    RpcResult sendRpcBytes(std::uint16_t component, std::uint16_t number, wire::Bytes payload);

    std::uint16_t componentId_;
    std::map<std::uint16_t, std::function<void(wire::ByteView, RpcInfo)>> rpcHandlers_;
    std::map<std::uint16_t, NetworkedString*> properties_;
};

} // namespace net
