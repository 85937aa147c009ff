// Acknowledgement-only ENet datagrams wait for the next datagram to their peer and ride in it; everything
// else goes out at once and unchanged.
#include "server/sessiond/HeldAcks.h"

#include <gtest/gtest.h>

namespace {

using quorzy::sessiond::Datagram;
using quorzy::sessiond::HeldAcks;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint16_t kSentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
constexpr std::uint16_t kCompressed = ENET_PROTOCOL_HEADER_FLAG_COMPRESSED;

ENetAddress address(std::uint16_t port) { return {.host = 0x0100007F, .port = port}; }

// The high byte goes first, as ENet sends it: peer 7 without flags becomes the bytes 0, 7.
Bytes header(std::uint16_t word) { return {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)}; }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One acknowledgement command, as ENet writes it; `n` tells them apart.
Bytes ackCommand(std::uint8_t n) { return {ENET_PROTOCOL_COMMAND_ACKNOWLEDGE, 0, 0, n, 0, n, 0x12, 0x34}; }
// There is no sent time behind this header, which is what makes the datagram one that can be held.
// It takes 2 bytes and 8 more for each acknowledgement, so three of them make 26.
Bytes acks(std::uint16_t peer, std::initializer_list<std::uint8_t> ns) {
    Bytes out = header(peer);
    for (std::uint8_t n : ns) out = out + ackCommand(n);
    return out;
}
// A reliable send of `size` bytes behind a header with the sent time.
Bytes reliableBody(std::size_t size) {
    // The command and its flag come from different enums, so both are cast to int before they are
    // combined.
    constexpr auto kCommand = static_cast<std::uint8_t>(static_cast<int>(ENET_PROTOCOL_COMMAND_SEND_RELIABLE) |
                                                        static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
    // Four bytes of command header and a big-endian length precede the payload, so a size of 20
    // gives a body of 26 bytes.
    Bytes body{kCommand, 0, 0, 1, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    body.resize(body.size() + size, 0xAB);
    return body;
}
// The whole datagram is `size` + 10 bytes: header 2, sent time 2, body `size` + 6. With a size of
// ENET_HOST_DEFAULT_MTU - 12 it ends 2 bytes under that limit, and one 8-byte acknowledgement
// would take it 6 bytes over.
Bytes reliable(std::uint16_t peer, std::size_t size = 20, std::uint16_t flags = kSentTime) {
    return header(peer | flags) + Bytes{0x01, 0x02} + reliableBody(size);
}

// One datagram handed to send(); `at` counts from the start of its case.
struct Sent {
    std::uint16_t port;
    Bytes bytes;
    std::chrono::milliseconds at;
};

// The order of `expected` matters, because the loop below compares it with the output position by
// position.
struct Case {
    const char* what;
    std::vector<Sent> sent;
    std::chrono::milliseconds releasedAt; // release() then
    std::vector<Datagram> expected;       // what went to the kernel, sends and release together
};

// Each row plays its sends and then one release against a fresh HeldAcks, and compares everything
// that came out.
TEST(HeldAcks, AcknowledgementsRideInTheNextDatagramToTheirPeerOrGoWhenTheirTimeIsUp) {
    // Times are passed in and never read from a clock, so the rows can test the exact limit, 19 ms
    // against 20 ms, without sleeping.
    const HeldAcks::Clock::time_point start{};
    const std::vector<Case> cases{
        {.what = "a reliable datagram to the same peer carries it, after its own header",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, reliable(7), 5ms}},
         .releasedAt = 5ms,
         .expected = {{address(1000), header(7 | kSentTime) + Bytes{1, 2} + ackCommand(1) + reliableBody(20)}}},
        {.what = "a datagram without the sent time carries it too",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, header(7) + Bytes{ENET_PROTOCOL_COMMAND_PING, 0, 0, 2}, 1ms}},
         .releasedAt = 1ms,
         .expected = {{address(1000), header(7) + ackCommand(1) + Bytes{ENET_PROTOCOL_COMMAND_PING, 0, 0, 2}}}},
        {.what = "it waits while its time lasts",
         .sent = {{1000, acks(7, {1}), 0ms}},
         .releasedAt = 19ms,
         .expected = {}},
        {.what = "then it goes alone, unchanged",
         .sent = {{1000, acks(7, {1}), 0ms}},
         .releasedAt = 20ms,
         .expected = {{address(1000), acks(7, {1})}}},
        {.what = "another peer behind the same address, or another address, does not carry it",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, reliable(8), 1ms}, {1001, reliable(7), 1ms}},
         .releasedAt = 1ms,
         .expected = {{address(1000), reliable(8)}, {address(1001), reliable(7)}}},
        {.what = "acknowledgements for one peer gather and wait as long as the first may",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, acks(7, {2, 3}), 15ms}},
         .releasedAt = 20ms,
         .expected = {{address(1000), acks(7, {1, 2, 3})}}},
        {.what = "a compressed datagram is not joined: the acknowledgements go first",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, reliable(7, 20, kSentTime | kCompressed), 1ms}},
         .releasedAt = 1ms,
         .expected = {{address(1000), acks(7, {1})}, {address(1000), reliable(7, 20, kSentTime | kCompressed)}}},
        {.what = "nor one the acknowledgements would take past ENet's largest datagram",
         .sent = {{1000, acks(7, {1}), 0ms}, {1000, reliable(7, ENET_HOST_DEFAULT_MTU - 12), 1ms}},
         .releasedAt = 1ms,
         .expected = {{address(1000), acks(7, {1})}, {address(1000), reliable(7, ENET_HOST_DEFAULT_MTU - 12)}}},
        {.what = "what is not an ENet datagram, or acknowledgements behind a sent time, pass untouched",
         .sent = {{1000, {0x42}, 0ms}, {1000, header(7 | kSentTime) + Bytes{1, 2} + ackCommand(1), 0ms}},
         .releasedAt = 0ms,
         .expected = {{address(1000), {0x42}}, {address(1000), header(7 | kSentTime) + Bytes{1, 2} + ackCommand(1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each row keeps acknowledgements still held by one from leaking into the
        // next. The 20 ms run from the first acknowledgement: in the gathering row the second
        // batch comes at 15 ms, yet all three go at 20 ms.
        HeldAcks held(20ms);
        std::vector<Datagram> out;
        for (const Sent& s : c.sent) held.send({address(s.port), s.bytes}, start + s.at, out);
        held.release(start + c.releasedAt, out);
        // A wrong count ends the test here, before the loop could index past the end of
        // `expected`.
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Comparing ports is enough, since address() gives all of them the same host.
            EXPECT_EQ(out[i].to.port, c.expected[i].to.port) << i;
            EXPECT_EQ(out[i].bytes, c.expected[i].bytes) << i;
        }
    }
}

// All sends happen at the same instant and the hold is a second, so only a joining datagram or
// releaseAll() can let anything out.
TEST(HeldAcks, ReleasingAllGivesEveryPeerItsAcknowledgementsOnceInTheOrderTheyCame) {
    HeldAcks held(1s);
    std::vector<Datagram> out;
    const HeldAcks::Clock::time_point start{};
    held.send({address(1000), acks(9, {1})}, start, out);
    held.send({address(1000), acks(7, {2})}, start, out);
    held.send({address(1000), reliable(9)}, start, out); // takes peer 9's
    held.send({address(1000), acks(9, {3})}, start, out);
    // Drops the reliable datagram that already carried peer 9's first acknowledgement, leaving
    // just what releaseAll() adds.
    out.clear();
    held.releaseAll(out);
    ASSERT_EQ(out.size(), 2u);
    // Peer 7 comes first although peer 9 was held earlier: once a datagram took its
    // acknowledgement, peer 9 lost its place and joined again behind peer 7.
    EXPECT_EQ(out[0].bytes, acks(7, {2}));
    EXPECT_EQ(out[1].bytes, acks(9, {3}));
    EXPECT_TRUE(held.empty());
}

} // namespace
