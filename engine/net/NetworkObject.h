#pragma once
// Marks the root of a networked object. The host spawns such objects from a template for all peers
// (NetworkRunner::spawn); objects a scene builds with one register themselves when created and get the same
// id on every peer that builds the scene. The object's NetworkBehaviours are found on it and its children.
#include "engine/core/Component.h"
#include "engine/net/SessionTypes.h"
#include "engine/net/wire/GameMessages.h"

#include <cstdint>
#include <vector>

namespace net {

class NetworkRunner;
class NetworkBehaviour;

class NetworkObject : public engine::Component {
public:
    wire::NetworkId id() const { return id_; }
    // The owner, whose input drives it; scene objects belong to the host.
    PlayerRef inputAuthority() const { return inputAuthority_; }
    bool hasInputAuthority() const;
    // The host holds the authoritative state of every object.
    bool hasStateAuthority() const;
    NetworkRunner* runner() const { return runner_; }
    bool isValid() const { return runner_ != nullptr && id_.valid(); }
    std::uint16_t templateId() const { return templateId_; }

    NetworkBehaviour* behaviour(std::uint16_t componentId) const;
    const std::vector<NetworkBehaviour*>& behaviours() const { return behaviours_; }

    void onCreate() override;
    void onDestroy() override;

private:
    friend class NetworkRunner;
    void attach(NetworkRunner& runner, wire::NetworkId id, PlayerRef inputAuthority, std::uint16_t templateId);
    void collectBehaviours();

    NetworkRunner* runner_ = nullptr;
    wire::NetworkId id_;
    PlayerRef inputAuthority_;
    std::uint16_t templateId_ = 0;
    bool spawnedByRunner_ = false; // set before onCreate when the runner builds it
    bool despawning_ = false;      // a despawn from the host is taking it away
    std::vector<NetworkBehaviour*> behaviours_;
};

// Names an object that can vanish (its owner leaves, the host despawns it) without holding a pointer.
struct NetworkObjectRef {
    wire::NetworkId id;
    bool valid() const { return id.valid(); }
    bool operator==(const NetworkObjectRef&) const = default;
};

} // namespace net
