#pragma once
// Every RPC the game sends, with who may send it, who runs it and its payload. Peers and quorzy-sessiond
// check each incoming frame against this table; a frame it does not name, or whose payload or sender does
// not fit its rule, is dropped.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/RpcPayloads.h"

#include <cstdint>
#include <span>

namespace net::wire {

// Component ids of the RPC header: the same on every peer, whatever order the components sit in.
inline constexpr std::uint16_t kNetworkCharacterComponent = 1;
inline constexpr std::uint16_t kGameManagerComponent = 2;

// Who may send: any peer, only the object's owner (input authority), or only the host (state authority).
enum class RpcSources : std::uint8_t { AnyPeer, InputAuthority, StateAuthority };
// Who runs it: every peer, or only the host (which runs it directly when it sends it).
enum class RpcTargets : std::uint8_t { All, StateAuthority };

struct RpcRule {
    std::uint16_t component;
    std::uint16_t number;
    const char* name;
    RpcSources sources;
    RpcTargets targets;
    bool invokeLocal; // for RpcTargets::All: the sender runs it too
    bool (*validPayload)(ByteView payload);
};

// A typed handle on one catalogue entry, for sending and handling with the right payload type.
template <class Payload> struct Rpc {
    std::uint16_t component;
    std::uint16_t number;
};

namespace rpcs {
inline constexpr Rpc<PlayerScore> UpdatePlayerScore{kNetworkCharacterComponent, 1};
inline constexpr Rpc<CharacterPreference> UpdateCharacterPreference{kNetworkCharacterComponent, 2};
inline constexpr Rpc<PlayerScoreAndName> UpdatePlayerScoreAndName{kNetworkCharacterComponent, 3};
inline constexpr Rpc<PlayerDeath> UpdatePlayerDeath{kNetworkCharacterComponent, 4};
inline constexpr Rpc<NoPayload> SetAllPlayersToFreeMode{kGameManagerComponent, 1};
} // namespace rpcs

std::span<const RpcRule> rpcCatalogue();
const RpcRule* findRpcRule(std::uint16_t component, std::uint16_t number);
// Whether player `sender` may send the RPC on an object owned by `owner` (-1: owner unknown). The host
// is player 0.
bool mayCall(const RpcRule& rule, int sender, int owner);
template <class Payload> const RpcRule& ruleOf(Rpc<Payload> rpc) { return *findRpcRule(rpc.component, rpc.number); }

} // namespace net::wire
