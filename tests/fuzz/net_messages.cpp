// The multiplayer wire format: any datagram through every session and game message decoder, and any RPC
// frame's payload through its rule and its payload decoder. Whatever decodes must encode to bytes that
// decode again to the same bytes.
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/net/wire/RpcPayloads.h"
#include "engine/net/wire/SessionMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace net::wire;

template <class Message> void roundTrip(ByteView bytes) {
    const auto decoded = Message::decode(bytes);
    if (!decoded) return;
    const Bytes once = decoded->encode();
    const auto again = Message::decode(once);
    if (!again || again->encode() != once) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    roundTrip<Join>(bytes);
    roundTrip<Accepted>(bytes);
    roundTrip<Refused>(bytes);
    roundTrip<PlayerJoined>(bytes);
    roundTrip<PlayerLeft>(bytes);
    roundTrip<Ended>(bytes);
    roundTrip<Forward>(bytes);
    roundTrip<Relayed>(bytes);
    roundTrip<Spawn>(bytes);
    roundTrip<Despawn>(bytes);
    roundTrip<Pose>(bytes);
    roundTrip<Property>(bytes);
    roundTrip<Scene>(bytes);
    roundTrip<Data>(bytes);
    roundTrip<RpcFrame>(bytes);
    if (const auto frame = RpcFrame::decode(bytes))
        if (const RpcRule* rule = findRpcRule(frame->header.component, frame->header.number))
            (void)rule->validPayload(frame->payload);
    roundTrip<NoPayload>(bytes);
    roundTrip<PlayerScore>(bytes);
    roundTrip<CharacterPreference>(bytes);
    roundTrip<PlayerScoreAndName>(bytes);
    roundTrip<PlayerDeath>(bytes);
    return 0;
}
