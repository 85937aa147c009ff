// Multiplayer datagrams: every session message, game message and RPC payload decoder reads the same
// bytes; whatever one accepts must encode again to a message it decodes to the same value.
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/net/wire/RpcPayloads.h"
#include "engine/net/wire/SessionMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using net::wire::ByteView;

template <class Message> void decodeAndRoundTrip(ByteView bytes) {
    const auto decoded = Message::decode(bytes);
    if (!decoded) return;
    const auto again = Message::decode(decoded->encode());
    if (!again || !(*again == *decoded)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace net::wire;
    const ByteView bytes(data, size);
    (void)peekKind(bytes);
    (void)peekGameType(bytes);
    decodeAndRoundTrip<Join>(bytes);
    decodeAndRoundTrip<Accepted>(bytes);
    decodeAndRoundTrip<Refused>(bytes);
    decodeAndRoundTrip<PlayerJoined>(bytes);
    decodeAndRoundTrip<PlayerLeft>(bytes);
    decodeAndRoundTrip<Ended>(bytes);
    decodeAndRoundTrip<Forward>(bytes);
    decodeAndRoundTrip<Relayed>(bytes);
    decodeAndRoundTrip<Spawn>(bytes);
    decodeAndRoundTrip<Despawn>(bytes);
    decodeAndRoundTrip<Pose>(bytes);
    decodeAndRoundTrip<Property>(bytes);
    decodeAndRoundTrip<RpcFrame>(bytes);
    decodeAndRoundTrip<Scene>(bytes);
    decodeAndRoundTrip<Data>(bytes);
    decodeAndRoundTrip<NoPayload>(bytes);
    decodeAndRoundTrip<PlayerScore>(bytes);
    decodeAndRoundTrip<CharacterPreference>(bytes);
    decodeAndRoundTrip<PlayerScoreAndName>(bytes);
    decodeAndRoundTrip<PlayerDeath>(bytes);
    // An RPC frame as a peer or the server checks it: its rule and its payload.
    if (const auto frame = RpcFrame::decode(bytes)) {
        if (const RpcRule* rule = findRpcRule(frame->header.component, frame->header.number)) {
            (void)rule->validPayload(frame->payload);
            (void)mayCall(*rule, data[0] % 9, static_cast<int>(size % 10) - 1);
        }
    }
    return 0;
}
