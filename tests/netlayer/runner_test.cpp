// The session runner in headless games against a real quorzy-sessiond on loopback: starting and its
// failures, players, spawned objects and their owners, RPC rules, the replicated string, the session's
// scene, poses, and the ways a session ends.
#include "tests/netlayer/SessionPeers.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Starts the peers one after another, in the order given, so a host must be listed before its
// clients. An ASSERT that fails in here leaves this helper only, not the test that called it.
void startAll(const std::vector<std::pair<Peer*, std::tuple<GameMode, std::string, int>>>& starts) {
    std::vector<Peer*> running;
    for (auto& [peer, how] : starts) {
        peer->start(std::get<0>(how), std::get<1>(how), std::get<2>(how));
        running.push_back(peer);
        // Peers started earlier are pumped along with the new one, because a host has to take part
        // while a client joins.
        ASSERT_TRUE(pump(running, [&] { return peer->task->done; }));
        ASSERT_TRUE(peer->task->result.ok) << toString(peer->task->result.reason);
    }
}

TEST(SessionRunner, HostAndClientMeetWithPlayerIdsAndCallbacks) {
    SessiondProcess server;
    Peer host(server.port()), client(server.port());
    startAll({{&host, {GameMode::Host, "abCompanion", 2}}, {&client, {GameMode::Client, "abCompanion", 2}}});
    // The client's start can finish before the host has heard of the new player, so the host's
    // callback is waited for separately.
    ASSERT_TRUE(pump({&host, &client}, [&] { return host.has("OnPlayerJoined 1"); }));
    EXPECT_TRUE(host.runner->isHost());
    EXPECT_EQ(client.runner->localPlayer().id, 1);
    EXPECT_EQ(client.runner->activePlayers(), (std::vector<PlayerRef>{{0}, {1}}));
    EXPECT_EQ(client.runner->maxPlayers(), 2);
    // The whole list is compared, so order and duplicates count too. Only the host is asked about
    // the connection request, and the client is told of the player already there before it is told
    // of itself.
    EXPECT_EQ(host.events, (std::vector<std::string>{"OnConnectedToServer", "OnPlayerJoined 0", "OnConnectRequest 1",
                                                     "OnPlayerJoined 1"}));
    EXPECT_EQ(client.events, (std::vector<std::string>{"OnConnectedToServer", "OnPlayerJoined 0", "OnPlayerJoined 1"}));

    // The message is addressed to player 0, the host, and arrives there labelled with its sender,
    // player 1.
    ASSERT_TRUE(client.runner->sendReliableData({0}, {'h', 'i'}));
    EXPECT_TRUE(pump({&host, &client}, [&] { return host.has("OnReliableDataReceived 1 hi"); }));
}

// Two players fill the two-player room first, so the same room serves both the full-room and the
// already-exists cases.
TEST(SessionRunner, StartFailuresNameTheirReason) {
    SessiondProcess server;
    Peer host(server.port());
    startAll({{&host, {GameMode::Host, "abCompanion", 2}}});
    Peer second(server.port());
    startAll({{&second, {GameMode::Client, "abCompanion", 2}}});

    // With `reachable` false the peer is given a port on which no server was started.
    struct Case {
        const char* name;
        GameMode mode;
        std::string session;
        bool reachable;
        ShutdownReason reason;
    };
    const Case cases[] = {
        {"the other mode's room", GameMode::Client, "abChallenge", true, ShutdownReason::SessionNotFound},
        {"a full room", GameMode::Client, "abCompanion", true, ShutdownReason::SessionFull},
        {"a room that exists", GameMode::Host, "abCompanion", true, ShutdownReason::SessionExists},
        {"a 500-byte name", GameMode::Host, std::string(500, 'n'), true, ShutdownReason::InvalidSessionName},
        {"no server", GameMode::Host, "lonelyCompanion", false, ShutdownReason::ServerUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(c.reachable ? server.port() : static_cast<std::uint16_t>(freeLoopbackPort(SOCK_DGRAM)));
        // Shortens the wait for the case in which no server answers.
        peer.runner->timeoutMs = 500;
        peer.start(c.mode, c.session, 2);
        // The host and the second player are pumped as well, so their room stays alive while
        // others are turned away.
        ASSERT_TRUE(pump({&peer, &host, &second}, [&] { return peer.task->done; }));
        EXPECT_FALSE(peer.task->result.ok);
        EXPECT_STREQ(toString(peer.task->result.reason), toString(c.reason));
        // This callback belongs to the unreachable server alone; a refusal for any other reason
        // must show up in the result without it.
        EXPECT_EQ(peer.has("OnConnectFailed ServerUnreachable"), !c.reachable);
        // Shutting down after a failed start still has to be reported, as an ordinary Ok and as
        // the last event.
        peer.runner->shutdown();
        EXPECT_EQ(peer.events.back(), "OnShutdown Ok");
    }
}

// A host (player 0) and a client (player 1) in one room, each with a character that both peers can
// already see when the test body begins.
class TwoPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        startAll({{&host, {GameMode::Host, "pairCompanion", 2}}, {&client, {GameMode::Client, "pairCompanion", 2}}});
        // The host must know both players before it spawns objects in their names.
        ASSERT_TRUE(pump({&host, &client}, [&] { return host.runner->activePlayers().size() == 2; }));
        // Player n starts at x = 2n, so player 1 stands at x = 2, which the ownership test checks
        // on the client.
        for (int id : {0, 1})
            host.runner->setPlayerObject({id}, host.runner->spawn(kPlayerTemplate, {2.0f * id, 3, 0}, 0, {id}));
        // Spawning on the host reaches the client only later, and the tests use the client's
        // copies straight away.
        ASSERT_TRUE(pump({&host, &client}, [&] { return client.characterOf(0) && client.characterOf(1); }));
    }
    // The server is declared first because the peers' initialisers read its port; being destroyed
    // in reverse order, the peers also go before it.
    SessiondProcess server;
    Peer host{server.port()}, client{server.port()};
};

// Input authority follows the owning player, while state authority stays with the host even for
// the client's character.
TEST_F(TwoPlayers, SpawnedObjectsCarryTheirOwnerOnEveryPeer) {
    TestCharacter* mine = client.characterOf(1);
    EXPECT_TRUE(mine->hasInputAuthority());
    EXPECT_FALSE(mine->hasStateAuthority());
    EXPECT_FALSE(client.characterOf(0)->hasInputAuthority());
    EXPECT_TRUE(host.characterOf(1)->hasStateAuthority());
    // Both copies share one network id, which is how the same object is recognised on either peer.
    EXPECT_EQ(mine->networkObject()->id(), host.characterOf(1)->networkObject()->id());
    EXPECT_FLOAT_EQ(mine->object().position().x, 2);
    EXPECT_EQ(host.runner->getPlayerObject({1}), host.characterOf(1)->networkObject());
    EXPECT_EQ(client.runner->spawn(kPlayerTemplate, {}, 0, {1}), nullptr); // only the host spawns
}

TEST_F(TwoPlayers, RpcsFollowTheirRules) {
    TestCharacter* hostsOnClient = client.characterOf(0);
    TestCharacter* mineOnClient = client.characterOf(1);
    // Any peer may send the score on any object; it runs on the sender too.
    EXPECT_EQ(mineOnClient->sendRpc(rpcs::UpdatePlayerScore, {55}), RpcResult::Sent);
    // This is the host's character, sent for by the client, and it is accepted just like the
    // client's own.
    EXPECT_EQ(hostsOnClient->sendRpc(rpcs::UpdatePlayerScore, {40}), RpcResult::Sent);
    // Checked before any pumping, so the score can only have come from the call itself and not
    // from an echo.
    EXPECT_EQ(mineOnClient->myScore, 55);
    // The two values differ, so a score applied to the wrong object would not pass.
    ASSERT_TRUE(pump({&host, &client},
                     [&] { return host.characterOf(0)->myScore == 40 && host.characterOf(1)->myScore == 55; }));
    // Death and name are the owner's only.
    EXPECT_EQ(hostsOnClient->sendRpc(rpcs::UpdatePlayerDeath, {true}), RpcResult::NotAllowed);
    // A refused RPC has no local effect either.
    EXPECT_FALSE(hostsOnClient->dead);
    EXPECT_EQ(mineOnClient->sendRpc(rpcs::UpdatePlayerScoreAndName, {70, "Ana"}), RpcResult::Sent);
    ASSERT_TRUE(pump({&host, &client}, [&] { return host.characterOf(1)->playerName == "Ana"; }));
    EXPECT_EQ(host.characterOf(1)->myScore, 70);
    // A name that would take the frame over 512 bytes is neither sent nor applied.
    EXPECT_EQ(mineOnClient->sendRpc(rpcs::UpdatePlayerScoreAndName, {1, std::string(497, 'x')}), RpcResult::TooLarge);
    // A name of 497 bytes is refused and one of 496 goes through, so the rest of the frame takes
    // 16 bytes: 16 + 496 = 512. The name must still be the earlier one after the refusal.
    EXPECT_EQ(mineOnClient->playerName, "Ana");
    EXPECT_EQ(mineOnClient->sendRpc(rpcs::UpdatePlayerScoreAndName, {2, std::string(496, 'x')}), RpcResult::Sent);
}

// The RPC targets the host, whose replicated string then carries the value to everyone. The
// client's own copy therefore changes only when the host's value comes back.
TEST_F(TwoPlayers, CharacterTravelsToTheHostAndIsReplicatedToAll) {
    EXPECT_EQ(client.characterOf(1)->sendRpc(rpcs::UpdateCharacterPreference, {FixedString<8>("12")}), RpcResult::Sent);
    EXPECT_EQ(client.characterOf(1)->playerCharacter.str(), ""); // runs on the host, not here
    // The host is both sender and target here, so the call runs on the spot and the result says
    // so.
    EXPECT_EQ(host.characterOf(0)->sendRpc(rpcs::UpdateCharacterPreference, {FixedString<8>("3")}),
              RpcResult::RunLocally);
    ASSERT_TRUE(pump({&host, &client}, [&] {
        return client.characterOf(1)->playerCharacter.str() == "12" &&
               client.characterOf(0)->playerCharacter.str() == "3";
    }));
    // One change gives exactly one notification on each peer, the host that made it included.
    for (Peer* peer : {&host, &client}) {
        EXPECT_EQ(peer->characterOf(1)->characterChanges, 1);
        EXPECT_EQ(peer->characterOf(0)->characterChanges, 1);
    }
    // The attempt to set a replicated string on a client reports failure.
    EXPECT_FALSE(client.characterOf(1)->playerCharacter.set("7")); // only the host's copy counts
}

TEST_F(TwoPlayers, PosesFollowTheHostUntilSwitchedOff) {
    TestCharacter* onHost = host.characterOf(1);
    onHost->object().setPosition({10, -4, 0});
    // The client's copy is compared with a small tolerance, since it need not match the host's
    // position exactly.
    ASSERT_TRUE(
        pump({&host, &client}, [&] { return std::abs(client.characterOf(1)->object().position().x - 10) < 0.05f; }));
    auto* sync = client.characterOf(1)->object().getComponent<NetworkRigidBodySync>();
    // Only the client's copy is switched off; the host moves on, to a place far enough away that
    // following it would be unmistakable.
    sync->setEnabled(false);
    onHost->object().setPosition({-10, 4, 0});
    // The test expects nothing to happen, so there is no condition to wait for. Sixty frames with
    // 2 ms pauses give the new pose at least 120 ms to arrive.
    for (int i = 0; i < 60; ++i) {
        host.frame();
        client.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The copy has stayed where it was when its sync was disabled.
    EXPECT_NEAR(client.characterOf(1)->object().position().x, 10, 0.05f);
}

// The scene, the character and its string are all set before the client starts, so the client can
// learn them only from what it is given on joining.
TEST(SessionRunner, SceneAndSceneObjectsReachLateJoiners) {
    SessiondProcess server;
    Peer host(server.port()), client(server.port());
    startAll({{&host, {GameMode::Host, "waitChallenge", 5}}});
    ASSERT_TRUE(host.runner->setActiveScene(2));
    // The scene has to finish loading on the host before anything is spawned into it.
    ASSERT_TRUE(pump({&host}, [&] { return host.has("OnSceneLoadDone"); }));
    host.runner->spawn(kPlayerTemplate, {}, 0, {0});
    host.characterOf(0)->playerCharacter.set("4");

    startAll({{&client, {GameMode::Client, "waitChallenge", 5}}});
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.has("OnSceneLoadDone") && client.characterOf(0); }));
    EXPECT_EQ(client.engine().scenes().activeIndex(), 2);
    EXPECT_EQ(client.characterOf(0)->playerCharacter.str(), "4");
    // The test never spawns this manager. Each peer has its own, and the equal ids below show that
    // the two are treated as one network object.
    auto* managerOnClient = client.all<TestGameManager>().at(0);
    EXPECT_EQ(managerOnClient->networkObject()->id(), host.all<TestGameManager>().at(0)->networkObject()->id());
    EXPECT_EQ(managerOnClient->sendRpc(rpcs::SetAllPlayersToFreeMode, {}), RpcResult::Sent);
    // The client's call reaches the host's manager exactly once, and the next check shows it ran
    // once on the sender as well.
    ASSERT_TRUE(pump({&host, &client}, [&] { return host.all<TestGameManager>().at(0)->freeModeCalls == 1; }));
    EXPECT_EQ(managerOnClient->freeModeCalls, 1);

    // This time the client is already in the session, so the change must reach it while it plays.
    ASSERT_TRUE(host.runner->setActiveScene(3));
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.engine().scenes().activeIndex() == 3; }));
    EXPECT_TRUE(client.characterOf(0)); // player objects outlive the scene
}

// One player vanishes without a goodbye and then the host leaves properly; the first costs the
// session one player and that player's object, the second ends it.
TEST(SessionRunner, KilledOwnerLosesItsObjectAndTheHostLeavingEndsTheSession) {
    SessiondProcess server;
    Peer host(server.port()), client(server.port());
    startAll({{&host, {GameMode::Host, "killChallenge", 5}}, {&client, {GameMode::Client, "killChallenge", 5}}});
    // Holds the child's log, so it is declared before the child is started and outlives it.
    TempDir dir;
    const auto out = dir.path() / "peer.log";
    // A separate process can be killed outright, which a peer inside this test could not be. It
    // joins third and so becomes player 2.
    const pid_t vanishing =
        spawnProcess({QUORZY_TEST_PEER_BINARY, std::to_string(server.port()), "client", "killChallenge", "5"}, out);
    ASSERT_TRUE(pump({&host, &client}, [&] { return host.has("OnPlayerJoined 2"); }));
    host.runner->spawn(kPlayerTemplate, {}, 0, {2});
    // The client must have seen the object first, or its absence later would prove nothing.
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.characterOf(2) != nullptr; }));

    ::kill(vanishing, SIGKILL);
    waitForExit(vanishing);
    // A killed peer sends no farewell, so the server has to notice the silence. SessiondProcess
    // passes it a peer timeout of 1000 ms by default, so this wait is the slow part of the test.
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.has("OnPlayerLeft 2") && !client.characterOf(2); }));
    EXPECT_EQ(host.characterOf(2), nullptr);

    host.runner->shutdown();
    ASSERT_TRUE(pump({&host, &client}, [&] { return client.shutDown; }));
    // The client is given the reason, so a host that left can be told from other endings.
    EXPECT_EQ(client.shutdownReason, ShutdownReason::HostLeft);
    EXPECT_TRUE(client.has("OnDisconnectedFromServer"));
    EXPECT_TRUE(client.all<TestCharacter>().empty()); // spawned objects go with the session
}

// No runner is started here. An RPC that also runs on its sender still takes effect, while one
// that runs on the host does nothing; both report NotConnected.
TEST(SessionRunner, WithoutASessionOnlyTheLocalEffectsRun) {
    HeadlessEngine engine;
    engine::Object& player = buildPlayer(engine.world());
    engine.world().wakePending();
    auto* character = player.getComponent<TestCharacter>();
    EXPECT_EQ(character->sendRpc(rpcs::UpdatePlayerDeath, {true}), RpcResult::NotConnected);
    // The death RPC was applied although it was sent to nobody.
    EXPECT_TRUE(character->dead);
    EXPECT_EQ(character->sendRpc(rpcs::UpdateCharacterPreference, {FixedString<8>("2")}), RpcResult::NotConnected);
    // There is no host to run the preference, so the string stays empty.
    EXPECT_EQ(character->playerCharacter.str(), "");
}

} // namespace
