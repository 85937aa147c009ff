// quorzy-sessiond as a real process on loopback, spoken to over real UDP: rooms by name and size, the
// host's departure, peers that vanish, floods, malformed and lying datagrams, and what a peer may not do.
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/net/wire/SessionMessages.h"
#include "tests/netlayer/RawPeer.h"
#include "tests/netlayer/SessiondProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace net::wire;
using testing_support::forwarded;
using testing_support::RawPeer;
using testing_support::SessiondProcess;

// No answer and an answer of another kind both come out as nullopt. The kind is checked first
// because the decoded value is dereferenced straight away.
std::optional<Accepted> accepted(const std::optional<Bytes>& answer) {
    if (!answer || peekKind(*answer) != Kind::Accepted) return std::nullopt;
    return *Accepted::decode(*answer);
}

// The counterpart of accepted(): a join that wrongly succeeds gives nullopt, which equals no
// RefuseReason, so the EXPECT_EQ in the caller fails.
std::optional<RefuseReason> refused(const std::optional<Bytes>& answer) {
    if (!answer || peekKind(*answer) != Kind::Refused) return std::nullopt;
    return Refused::decode(*answer)->reason;
}

// A peer that has joined a room.
std::unique_ptr<RawPeer> joined(const SessiondProcess& server, JoinMode mode, const std::string& name, int size,
                                int expectedId) {
    auto peer = std::make_unique<RawPeer>(server.port());
    const auto seat = accepted(peer->join(mode, name, size));
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns
    // a peer. After a failed join the peer is still handed back and the test goes on.
    EXPECT_TRUE(seat.has_value()) << name;
    if (seat) {
        EXPECT_EQ(seat->playerId, expectedId);
    }
    return peer;
}

// The game message inside the next Relayed datagram, with its sender.
std::optional<Relayed> nextRelayed(RawPeer& peer, double seconds = 1) {
    // Waits by kind because session news such as PlayerJoined can be queued ahead of the relayed
    // message. A nullopt after the wait is also how tests show that nothing was relayed.
    const auto datagram = peer.receiveKind(Kind::Relayed, seconds);
    if (!datagram) return std::nullopt;
    return *Relayed::decode(*datagram);
}

// Builds just the game message: type byte, 8-byte header, then the payload from byte 9. It still
// has to go through forwarded() before a peer can send it to the server.
Bytes rpc(NetworkId object, std::uint16_t component, std::uint16_t number, Bytes payload) {
    return RpcFrame{{object, component, number}, std::move(payload)}.encode();
}

TEST(Sessiond, SessionNameIsRoomAndModeAndDecidesWhoMeets) {
    SessiondProcess server;
    auto host = joined(server, JoinMode::Host, "abCompanion", 2, 0);
    // Same "ab" prefix, different ending: the whole string has to match for two peers to meet.
    RawPeer wrongMode(server.port());
    EXPECT_EQ(refused(wrongMode.join(JoinMode::Client, "abChallenge", 5)), RefuseReason::SessionNotFound);
    RawPeer client(server.port());
    const auto seat = accepted(client.join(JoinMode::Client, "abCompanion", 5));
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->playerId, 1);
    EXPECT_EQ(seat->maxPlayers, 2); // the room's size, not the joiner's
    EXPECT_EQ(seat->players, (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(seat->sessionName, "abCompanion");
    const auto news = host->receiveKind(Kind::PlayerJoined);
    ASSERT_TRUE(news);
    EXPECT_EQ(PlayerJoined::decode(*news)->playerId, 1);
    RawPeer secondHost(server.port());
    // The room is also full by now, with 2 of 2 seats taken, yet a second host hears SessionExists
    // and not SessionFull.
    EXPECT_EQ(refused(secondHost.join(JoinMode::Host, "abCompanion", 2)), RefuseReason::SessionExists);
}

TEST(Sessiond, FullRoomRefusesAndFreedSeatsAreReused) {
    SessiondProcess server;
    std::vector<std::unique_ptr<RawPeer>> peers;
    peers.push_back(joined(server, JoinMode::Host, "fullChallenge", 5, 0));
    // The room already exists, so AutoHostOrClient takes a client seat in it. Ids are handed out
    // in join order, which makes a peer's index in the vector equal to its player id.
    for (int id = 1; id < 5; ++id) peers.push_back(joined(server, JoinMode::AutoHostOrClient, "fullChallenge", 5, id));
    RawPeer sixth(server.port());
    EXPECT_EQ(refused(sixth.join(JoinMode::Client, "fullChallenge", 5)), RefuseReason::SessionFull);
    peers[2]->disconnect();
    // Waiting for this news proves the server has handled the departure. Without it the late join
    // could arrive first and be refused with SessionFull.
    ASSERT_TRUE(peers[0]->receiveKind(Kind::PlayerLeft));
    RawPeer late(server.port());
    EXPECT_EQ(accepted(late.join(JoinMode::Client, "fullChallenge", 5))->playerId, 2);
}

// An empty name asks for a room by size. The first peer opens a room of two and the second fills
// it; a size of 5 matches neither, so that peer opens its own room as player 0. The third peer of
// size 2 finds the first room full and becomes player 0 of a new one.
TEST(Sessiond, RandomJoinFillsRoomsOfTheSameSize) {
    SessiondProcess server;
    auto first = joined(server, JoinMode::AutoHostOrClient, "", 2, 0);
    auto second = joined(server, JoinMode::AutoHostOrClient, "", 2, 1);
    auto other = joined(server, JoinMode::AutoHostOrClient, "", 5, 0); // a five-player room is another room
    auto third = joined(server, JoinMode::AutoHostOrClient, "", 2, 0);
    // Joining without a name works for AutoHostOrClient, but a Host has to name its room.
    RawPeer named(server.port());
    EXPECT_EQ(refused(named.join(JoinMode::Host, "", 2)), RefuseReason::InvalidSessionName);
}

TEST(Sessiond, RefusesBadJoins) {
    SessiondProcess server;
    RawPeer zero(server.port());
    EXPECT_EQ(refused(zero.join(JoinMode::Host, "room", 0)), RefuseReason::InvalidPlayerCount);
    RawPeer old(server.port());
    // join() takes no version, so this datagram is built by hand and the answer awaited
    // separately. The earlier refusal left no room called "room" behind, so the name cannot be the
    // reason here.
    old.send(Join{.version = 99, .mode = JoinMode::Host, .maxPlayers = 2, .sessionName = "room"}.encode());
    EXPECT_EQ(refused(old.receiveKind(Kind::Refused)), RefuseReason::VersionMismatch);
}

TEST(Sessiond, HostLeavingEndsTheRoomForEveryone) {
    SessiondProcess server;
    auto host = joined(server, JoinMode::Host, "endCompanion", 2, 0);
    auto client = joined(server, JoinMode::Client, "endCompanion", 2, 1);
    host->disconnect();
    const auto ended = client->receiveKind(Kind::Ended);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Ended::decode(*ended)->reason, EndReason::HostLeft);
    // The connection closes after the Ended message, so the client is polled until it notices. The
    // comma operator runs drain() to take in network events, then yields disconnected() as the
    // condition.
    EXPECT_TRUE(testing_support::waitFor([&] { return client->drain(0.01), client->disconnected(); }));
    joined(server, JoinMode::Host, "endCompanion", 2, 0); // the name is free again
}

// SIGKILL gives a process no chance to say goodbye, so the server has to find out from the
// silence. The peers to be killed are therefore real child processes, while the surviving side
// stays in the test and watches.
TEST(Sessiond, KilledPeerLeavesAndKilledHostEndsTheRoom) {
    SessiondProcess server;
    testing_support::TempDir dir;
    auto start = [&](const char* mode, const char* name) {
        // Mode and name together make the output file distinct, for example "clientkillCompanion"
        // and "hostgoneCompanion", so one child's "joined" cannot be taken for the other's.
        const auto out = dir.path() / (std::string(mode) + name);
        const pid_t pid = testing_support::spawnProcess(
            {QUORZY_TEST_PEER_BINARY, std::to_string(server.port()), mode, name, "2"}, out);
        // The child has to be in its room before start() returns: the guest below can join
        // "goneCompanion" only once its host has opened it.
        EXPECT_TRUE(testing_support::waitFor(
            [&] { return testing_support::readFile(out).find("joined") != std::string::npos; }));
        return pid;
    };

    auto host = joined(server, JoinMode::Host, "killCompanion", 2, 0);
    const pid_t client = start("client", "killCompanion");
    ASSERT_TRUE(host->receiveKind(Kind::PlayerJoined));
    ::kill(client, SIGKILL);
    testing_support::waitForExit(client);
    // Five seconds instead of the default wait, since the server must first give up on the silent
    // connection.
    const auto left = host->receiveKind(Kind::PlayerLeft, 5);
    ASSERT_TRUE(left);
    EXPECT_EQ(PlayerLeft::decode(*left)->playerId, 1);

    // The roles swap: the killed process now holds the room, so the guest should see Ended, with
    // the same reason as when a host leaves properly.
    const pid_t killedHost = start("host", "goneCompanion");
    auto guest = joined(server, JoinMode::Client, "goneCompanion", 2, 1);
    ::kill(killedHost, SIGKILL);
    testing_support::waitForExit(killedHost);
    const auto ended = guest->receiveKind(Kind::Ended, 5);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Ended::decode(*ended)->reason, EndReason::HostLeft);
}

// The limit applies to the flooder and not to the server as a whole, which is why a second room
// runs beside the flooded one.
TEST(Sessiond, AFloodIsCappedAndOtherRoomsGoOn) {
    SessiondProcess server({"--peer-timeout-ms", "1000", "--message-rate", "100", "--message-burst", "200"});
    auto floodHost = joined(server, JoinMode::Host, "floodCompanion", 2, 0);
    auto flooder = joined(server, JoinMode::Client, "floodCompanion", 2, 1);
    auto quietHost = joined(server, JoinMode::Host, "quietCompanion", 2, 0);
    auto quietClient = joined(server, JoinMode::Client, "quietCompanion", 2, 1);
    const Bytes score = forwarded(rpc(NetworkId::of(1, 1), kNetworkCharacterComponent, 1, PlayerScore{7}.encode()));
    for (int i = 0; i < 5000; ++i) flooder->send(score);

    // Sent right behind the flood, this one message has to reach the other room within three
    // seconds.
    quietClient->send(score);
    const auto relayed = nextRelayed(*quietHost, 3);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->sender, 1);

    // The burst of 200 plus two seconds at 100 a second makes about 400. The upper bound of 600
    // leaves room for the time spent before drain() starts; the lower bound shows that the flooder
    // is slowed and not silenced.
    const std::size_t arrived = floodHost->drain(2).size();
    EXPECT_GT(arrived, 100u);
    EXPECT_LT(arrived, 600u); // the burst and about two seconds of the rate, not five thousand
    EXPECT_NE(server.log().find("over the message rate"), std::string::npos);
}

TEST(Sessiond, MalformedAndLyingDatagramsAreDroppedAndLogged) {
    SessiondProcess server;
    auto host = joined(server, JoinMode::Host, "badCompanion", 2, 0);
    auto client = joined(server, JoinMode::Client, "badCompanion", 2, 1);
    const NetworkId id = NetworkId::of(1, 1);
    Bytes lyingName = rpc(id, kNetworkCharacterComponent, 3, PlayerScoreAndName{5, "Ana"}.encode());
    // Byte 13 is the low byte of the name's count: 1 type byte, 8 of header and 4 of score come
    // before it. The rest of the frame stays valid, so the count is the one lie.
    lyingName[1 + 8 + 4] = 200; // the name's byte count says 200; 4 bytes follow
    Bytes huge(1500, 0);
    // A valid kind byte, so that the size is what gets this datagram dropped.
    huge[0] = static_cast<std::uint8_t>(Kind::Forward);
    struct Case {
        const char* name;
        Bytes datagram;
    };
    // Apart from the flaw it is named for, a case is kept as sound as possible. The score cut
    // short, for instance, has its type byte and full 8-byte header but 2 of the 4 payload bytes,
    // and the data for player 4 is well formed in a room that holds players 0 and 1.
    const Case cases[] = {
        {"empty", {}},
        {"an unknown kind", {99, 1, 2}},
        {"a server's message", PlayerJoined{1}.encode()},
        {"a second join", Join{.version = 1, .mode = JoinMode::Host, .maxPlayers = 2, .sessionName = "x"}.encode()},
        {"a forward without a message", {2, kAllPeers}},
        {"an unknown game message", forwarded({42, 1, 2, 3})},
        {"a score cut short", forwarded(Bytes{5, 1, 0, 1, 0, 1, 0, 1, 0, 7, 0})},
        {"a name whose length lies", forwarded(lyingName)},
        {"an unknown RPC", forwarded(rpc(id, 9, 9, {}))},
        {"an RPC with a target of its own",
         forwarded(rpc(id, kNetworkCharacterComponent, 1, PlayerScore{1}.encode()), 0)},
        {"data for a player who is not there", forwarded(Data{{1}}.encode(), 4)},
        {"a datagram over the size limit", huge},
    };
    for (const Case& c : cases) client->send(c.datagram);
    client->send(forwarded(rpc(id, kNetworkCharacterComponent, 1, PlayerScore{99}.encode())));
    // Only the good score gets through, after all the bad ones.
    const auto relayed = nextRelayed(*host, 3);
    // The bad datagrams and the good score share one connection, so its arrival also shows that
    // the client was not thrown out for them.
    ASSERT_TRUE(relayed);
    EXPECT_EQ(RpcFrame::decode(relayed->message)->payload, PlayerScore{99}.encode());
    EXPECT_FALSE(nextRelayed(*host, 0.2));
    // Read after the good score has arrived, when the server has already dealt with the datagrams
    // sent before it. Twelve cases map to nine reasons, as some share one.
    const std::string log = server.log();
    for (const char* why :
         {"malformed forward", "unknown game message", "a second join", "not a message a peer sends",
          "oversized datagram", "unknown RPC", "a target of its own", "no such player", "with a malformed payload"})
        EXPECT_NE(log.find(why), std::string::npos) << why;
}

TEST(Sessiond, APeerCannotMoveKillOrRenameAnotherPeersObject) {
    SessiondProcess server;
    auto host = joined(server, JoinMode::Host, "ownChallenge", 5, 0);
    auto owner = joined(server, JoinMode::Client, "ownChallenge", 5, 1);
    auto other = joined(server, JoinMode::Client, "ownChallenge", 5, 2);
    const NetworkId ownersObject = NetworkId::of(1, 1);
    // The host spawns the object with player 1 as its input authority; the checks below on who may
    // act rest on that.
    host->send(forwarded(
        Spawn{.id = ownersObject, .templateId = 1, .inputAuthority = 1, .x = 0, .y = 0, .rotation = 0}.encode()));
    // Both clients must take the spawn off their queues here, or the marker check below would read
    // it as a message that slipped through.
    ASSERT_TRUE(nextRelayed(*owner));
    ASSERT_TRUE(nextRelayed(*other));

    const Pose pose{.id = ownersObject, .sequence = 1, .x = 50, .y = 50, .rotation = 0, .vx = 0, .vy = 0};
    struct Case {
        const char* name;
        Bytes message;
    };
    // The first three are RPCs kept for the object's input authority, the others are messages kept
    // for the host. The spawn names player 2, its own sender, as input authority, and is still
    // refused.
    const Case refusedFromOther[] = {
        {"death on another's object", rpc(ownersObject, kNetworkCharacterComponent, 4, PlayerDeath{true}.encode())},
        {"a name on another's object",
         rpc(ownersObject, kNetworkCharacterComponent, 3, PlayerScoreAndName{1, "X"}.encode())},
        {"a character on another's object",
         rpc(ownersObject, kNetworkCharacterComponent, 2, CharacterPreference{FixedString<8>("3")}.encode())},
        {"a pose", pose.encode()},
        {"a despawn", Despawn{ownersObject}.encode()},
        {"a spawn",
         Spawn{.id = NetworkId::of(2, 1), .templateId = 1, .inputAuthority = 2, .x = 0, .y = 0, .rotation = 0}
             .encode()},
        {"a property", Property{ownersObject, 1, 0, FixedString<8>("4")}.encode()},
        {"a scene", Scene{0}.encode()},
    };
    // Each refused message is followed by a marker: the marker must be the next thing to arrive.
    const Bytes marker = Data{{0x4D}}.encode();
    for (const Case& c : refusedFromOther) {
        SCOPED_TRACE(c.name);
        other->send(forwarded(c.message));
        other->send(forwarded(marker));
        // Both receivers have to consume their marker in each round, or a leftover one would pass
        // for the next round's. Comparing with the marker also spares a timeout per case.
        for (RawPeer* peer : {host.get(), owner.get()}) {
            const auto next = nextRelayed(*peer);
            ASSERT_TRUE(next);
            EXPECT_EQ(next->message, marker);
        }
    }

    // The owner may: its death reaches everyone, its character only the host.
    owner->send(forwarded(rpc(ownersObject, kNetworkCharacterComponent, 4, PlayerDeath{true}.encode())));
    ASSERT_TRUE(nextRelayed(*host));
    // The death must be read here as well; left in the queue, it would break the silence expected
    // from this peer below.
    ASSERT_TRUE(nextRelayed(*other));
    owner->send(
        forwarded(rpc(ownersObject, kNetworkCharacterComponent, 2, CharacterPreference{FixedString<8>("3")}.encode())));
    const auto character = nextRelayed(*host);
    ASSERT_TRUE(character);
    EXPECT_EQ(character->sender, 1);
    EXPECT_FALSE(nextRelayed(*other, 0.3));
    EXPECT_NE(server.log().find("only the host may"), std::string::npos);
    EXPECT_NE(server.log().find("without the authority"), std::string::npos);
}

TEST(Sessiond, IdleConnectionsAreDroppedAndShutdownSaysGoodbye) {
    SessiondProcess server({"--join-timeout-ms", "300"});
    RawPeer idle(server.port());
    // Shows that the connection was up first, so the disconnected() below means it was dropped and
    // not that it never opened.
    ASSERT_TRUE(idle.connected());
    EXPECT_TRUE(testing_support::waitFor([&] { return idle.drain(0.01), idle.disconnected(); }, 3));

    auto host = joined(server, JoinMode::Host, "byeCompanion", 2, 0);
    EXPECT_EQ(server.stop(), 0);
    // Read after stop() has returned, so the goodbye must have gone out before the server ended.
    const auto ended = host->receiveKind(Kind::Ended);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Ended::decode(*ended)->reason, EndReason::ServerShutdown);
}

} // namespace
