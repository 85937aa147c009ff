// The session layer with five headless players in one room on a real quorzy-sessiond over loopback:
// the round trip of an RPC (a client's score reaches the host, whose answer comes back), and what the
// layer adds to the host's frame while every player sends a score each frame and poses flow.
#include "tests/netlayer/SessionPeers.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace testing_support;

struct Room {
    // Frames run back to back here, many times the game's 60 a second, so each peer sends far more than the
    // server's flood cap lets through; the cap is lifted to measure the layer rather than the cap.
    SessiondProcess server{{"--peer-timeout-ms", "1000", "--message-rate", "1000000", "--message-burst", "1000000"}};
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<Peer*> all;
    Room() {
        for (int i = 0; i < 5; ++i) {
            peers.push_back(std::make_unique<Peer>(server.port()));
            all.push_back(peers.back().get());
            peers.back()->start(i == 0 ? GameMode::Host : GameMode::Client, "benchChallenge", 5);
            pump(all, [&] { return peers.back()->task->done; });
        }
        Peer& host = *peers[0];
        pump(all, [&] { return host.runner->activePlayers().size() == 5; });
        for (int id = 0; id < 5; ++id) host.runner->spawn(kPlayerTemplate, {static_cast<float>(id), 0, 0}, 0, {id});
        pump(all, [&] {
            return std::all_of(peers.begin(), peers.end(),
                               [](auto& p) { return p->template all<TestCharacter>().size() == 5; });
        });
    }
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// The peers look for the answer this often: the tests' millisecond pause would hide a quicker round trip.
constexpr std::chrono::microseconds kPoll{20};

void BM_FivePlayerRpcRoundTrip(benchmark::State& state) {
    Room room;
    Peer& host = *room.peers[0];
    Peer& client = *room.peers[3];
    TestCharacter* mine = client.characterOf(3);
    TestCharacter* onHost = host.characterOf(3);
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int sent = ++n * 2;
        mine->sendRpc(rpcs::UpdatePlayerScore, {sent});
        const bool there = pump(
            room.all, [&] { return onHost->myScore == sent; }, 5, kPoll);
        onHost->sendRpc(rpcs::UpdatePlayerScore, {sent + 1});
        if (!there || !pump(
                          room.all, [&] { return mine->myScore == sent + 1; }, 5, kPoll)) {
            state.SkipWithError("an RPC got no answer within 5 s");
            break;
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_FivePlayerRpcRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The host's frame in a five-player room: every peer sends its score each frame, the host sends poses.
void BM_HostFrameInSession(benchmark::State& state) {
    Room room;
    std::vector<double> micros;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 1; i < room.peers.size(); ++i) {
            room.peers[i]->characterOf(static_cast<int>(i))->sendRpc(rpcs::UpdatePlayerScore, {frame});
            room.peers[i]->frame();
        }
        room.peers[0]->characterOf(0)->sendRpc(rpcs::UpdatePlayerScore, {frame});
        const auto start = std::chrono::steady_clock::now();
        room.peers[0]->frame();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_HostFrameInSession)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The same five player objects in a game without a session, for comparison.
void BM_HostFrameWithoutSession(benchmark::State& state) {
    HeadlessEngine engine;
    std::vector<TestCharacter*> characters;
    for (int i = 0; i < 5; ++i) characters.push_back(buildPlayer(engine.world()).getComponent<TestCharacter>());
    engine.world().wakePending();
    std::vector<double> micros;
    int frame = 0;
    for (auto _ : state) {
        characters[0]->sendRpc(rpcs::UpdatePlayerScore, {++frame});
        const auto start = std::chrono::steady_clock::now();
        engine.frame();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        micros.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_HostFrameWithoutSession)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
