// Which game messages a room relays, from whom and to whom.
#include "server/sessiond/RoomTable.h"

#include "engine/net/wire/RpcCatalogue.h"

namespace quorzy::sessiond {

using namespace net::wire;

namespace {

// An empty string means the message is well formed; the checks below use the same convention, with
// any text being the reason for refusal.
auto whyMalformed(const auto& decoded) {
    return decoded ? std::string() : std::string("malformed: ") + toString(decoded.error());
}

// Decodes the message fully, so nothing malformed reaches another peer. An RPC is decoded where its rule
// is checked.
std::string malformed(GameType type, ByteView message) {
    switch (type) {
    case GameType::Spawn: return whyMalformed(Spawn::decode(message));
    case GameType::Despawn: return whyMalformed(Despawn::decode(message));
    case GameType::Pose: return whyMalformed(Pose::decode(message));
    case GameType::Property: return whyMalformed(Property::decode(message));
    case GameType::Rpc: return {};
    case GameType::Scene: return whyMalformed(Scene::decode(message));
    case GameType::Data: return whyMalformed(Data::decodeView(message));
    }
    return "unknown game message";
}

} // namespace

// Finds the sender's seat, checks the message, then works out the receivers. Each refusal returns
// an empty relay with its reason, so the caller must look at the reason before using the relay.
RoomTable::Routed RoomTable::route(PeerId peer, const Forward::View& forward) {
    const auto seat = seats_.find(peer);
    if (seat == seats_.end()) return {{}, "not in a room"};
    Room& room = *seat->second.room;
    const std::uint8_t sender = seat->second.playerId;

    const auto type = peekGameType(forward.message);
    if (!type) return {{}, "unknown game message"};
    if (std::string bad = malformed(*type, forward.message); !bad.empty()) return {{}, bad};

    Relay relay{.to = {}, .sender = sender, .reliable = *type != GameType::Pose};
    PeerList& to = relay.to;
    if (*type == GameType::Rpc) {
        const auto frame = RpcFrame::decodeView(forward.message);
        if (!frame) return {{}, whyMalformed(frame)};
        // Also fills `to`, since an RPC's receivers follow from its rule and not from the sender's
        // choice.
        if (std::string bad = checkRpc(room, sender, forward.target, *frame, to); !bad.empty()) return {{}, bad};
    } else {
        // Data skips the host check, so any player in the room may send it.
        if (*type != GameType::Data) {
            if (std::string bad = checkHostMessage(room, sender, *type, forward.message); !bad.empty())
                return {{}, bad};
        }
        if (forward.target == kAllPeers) {
            to = room.everyoneBut(peer);
        } else {
            const auto& target = room.seats[forward.target];
            if (!target || forward.target == sender) return {{}, "no such player to send to"};
            to = {*target};
        }
    }
    return {relay, {}};
}

// Expects a message that malformed() has already passed, as the decoded results below are used
// without a test. Besides checking, it keeps room.owners up to date.
std::string RoomTable::checkHostMessage(Room& room, std::uint8_t sender, GameType type, ByteView message) {
    if (sender != 0) return "only the host may spawn, despawn, move or set properties and scenes";
    if (type == GameType::Spawn) {
        const Spawn spawn = *Spawn::decode(message);
        if (!room.seats[spawn.inputAuthority]) return "spawn for a player who is not in the room";
        // checkRpc reads this later to decide who may call RPCs on the object.
        room.owners[spawn.id.value] = spawn.inputAuthority;
    } else if (type == GameType::Despawn) {
        room.owners.erase(Despawn::decode(message)->id.value);
    }
    return {};
}

// Looks up the RPC's rule, checks payload, target and authority against it in that order, and only
// then sets `to`, which stays untouched on refusal.
std::string RoomTable::checkRpc(const Room& room, std::uint8_t sender, std::uint8_t target, const RpcFrame::View& frame,
                                PeerList& to) const {
    const RpcRule* rule = findRpcRule(frame.header.component, frame.header.number);
    if (!rule) return "unknown RPC";
    const auto refuse = [&](const char* why) { return rule->name + std::string(why); };
    if (!rule->validPayload(frame.payload)) return refuse(" with a malformed payload");
    if (target != kAllPeers) return refuse(" with a target of its own");
    const NetworkId id = frame.header.object;
    const auto owner = room.owners.find(id.value);
    // Scene objects belong to the host, player 0. A spawned object belongs to the player recorded
    // at its spawn, and an unknown one gets -1, which equals no player's number.
    const int ownerId = id.isSceneObject() ? 0 : owner == room.owners.end() ? -1 : owner->second;
    if (!mayCall(*rule, sender, ownerId)) return refuse(" from a peer without the authority to send it");
    if (rule->targets == RpcTargets::StateAuthority) {
        if (sender == 0) return refuse(" sent by the host to itself");
        // Seat 0 is filled for as long as the room exists: the first to join gets it, and leave()
        // removes the room when that player goes.
        to = {*room.seats[0]};
    } else {
        // The sender is left out, so a caller does not get its own RPC back.
        to = room.everyoneBut(room.seats[sender]);
    }
    return {};
}

} // namespace quorzy::sessiond
