#include "engine/net/wire/RpcCatalogue.h"

namespace net::wire {
namespace {

template <class Payload> bool fits(ByteView payload) { return Payload::decode(payload).ok(); }

// Score and name and death are the owner's to tell: no peer may kill or rename another's object. The
// plain score may be sent on any object, as the shared Companion score needs.
constexpr RpcRule kRules[] = {
    {kNetworkCharacterComponent, 1, "RPC_UpdatePlayerScore", RpcSources::AnyPeer, RpcTargets::All, true,
     fits<PlayerScore>},
    {kNetworkCharacterComponent, 2, "RPC_UpdateCharacterPreference", RpcSources::InputAuthority,
     RpcTargets::StateAuthority, false, fits<CharacterPreference>},
    {kNetworkCharacterComponent, 3, "RPC_UpdatePlayerScore(score, name)", RpcSources::InputAuthority, RpcTargets::All,
     true, fits<PlayerScoreAndName>},
    {kNetworkCharacterComponent, 4, "RPC_UpdatePlayerDeath", RpcSources::InputAuthority, RpcTargets::All, true,
     fits<PlayerDeath>},
    {kGameManagerComponent, 1, "RpcSetAllPlayersToFreeMode", RpcSources::AnyPeer, RpcTargets::All, true,
     fits<NoPayload>},
};

} // namespace

std::span<const RpcRule> rpcCatalogue() { return kRules; }

const RpcRule* findRpcRule(std::uint16_t component, std::uint16_t number) {
    for (const RpcRule& rule : kRules)
        if (rule.component == component && rule.number == number) return &rule;
    return nullptr;
}

bool mayCall(const RpcRule& rule, int sender, int owner) {
    switch (rule.sources) {
    case RpcSources::AnyPeer: return true;
    case RpcSources::InputAuthority: return owner >= 0 && sender == owner;
    case RpcSources::StateAuthority: return sender == 0;
    }
    return false;
}

} // namespace net::wire
