// Load for quorzy-sessiond from a separate process: it starts the server (one thread, so one core),
// fills it with two-player rooms whose players each send 30 score RPCs a second to the other, and reports
// the relay latency from send to arrival (p50, p99, max), the server's CPU use and its own, how long the
// server and the load threads waited for their cores while other work ran there, and the UDP datagrams the
// kernel dropped meanwhile: at the server's socket, at the players' and on the whole machine. The load
// threads ask for a raised priority, so that unrelated work landing on their cores does not hold the
// players back (a player that does not read for a while loses datagrams, which the server must resend).
//
//   sessiond-load [--rooms 2000] [--rate 30] [--seconds 10] [--threads 4] [--server PATH]
//                 [--server-cpu N] [--load-cpus A-B|A,B,...]
// With --server-cpu the server runs on that core alone; with --load-cpus each load thread runs on one of
// those cores (round robin), so the two never share a core.
#include "engine/backend/enet/SocketCalls.h"
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/RpcCatalogue.h"
#include "engine/net/wire/SessionMessages.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace net::wire;
using Clock = std::chrono::steady_clock;

// A load thread's pause between rounds. A relayed message waits in its player's socket until the next
// round reads it and counts that as latency: at 200 µs this was about 0.2 ms of the 0.3 ms median at 100
// rooms, the load generator's own delay rather than the server's.
constexpr std::chrono::microseconds kRoundPause{20};

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

struct Options {
    int rooms = 2000;
    double rate = 30;
    double seconds = 10;
    int threads = 4;
    int tickMicros = 1000;
    int serverCpu = -1;
    std::vector<int> loadCpus;
    std::uint16_t port = 47890;
    std::string server = QUORZY_SESSIOND_BINARY;
};

struct Player {
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool joined = false;
    double nextSend = 0;
};

// One thread's share of the rooms, on an ENet host of its own.
struct Shard {
    int firstRoom = 0;
    int rooms = 0;
    ENetHost* host = nullptr;
    std::vector<Player> players; // room r: players[2r] hosts, players[2r + 1] joins
    std::vector<std::int64_t> latencies;
    long sent = 0;
    long received = 0;
    int joinedCount = 0;
    // Datagrams over the measured time: what the server sent this shard, and what the kernel was given for
    // it (acknowledgements that rode in another datagram are not counted apart).
    std::uint32_t datagramsIn = 0;
    unsigned long datagramsOut = 0;
    std::string task; // the thread's id, for its scheduler statistics
    std::uint16_t port = 0;
};

Bytes scoreRpc(std::int32_t stamp) {
    const RpcFrame frame{{NetworkId::of(1, 1), kNetworkCharacterComponent, 1}, PlayerScore{stamp}.encode()};
    return Forward{kAllPeers, frame.encode()}.encode();
}

void send(ENetPeer* peer, const Bytes& datagram) {
    enet_peer_send(peer, kReliableChannel,
                   enet_packet_create(datagram.data(), datagram.size(), ENET_PACKET_FLAG_RELIABLE));
}

void handle(Shard& shard, const ENetEvent& event, bool measuring) {
    auto& player = shard.players[reinterpret_cast<std::uintptr_t>(event.peer->data)];
    const auto index = reinterpret_cast<std::uintptr_t>(event.peer->data);
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
        player.connected = true;
        const int room = shard.firstRoom + static_cast<int>(index / 2);
        send(event.peer, Join{.version = kProtocolVersion,
                              .mode = JoinMode::AutoHostOrClient,
                              .maxPlayers = 2,
                              .sessionName = "load" + std::to_string(room)}
                             .encode());
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        const ByteView data(event.packet->data, event.packet->dataLength);
        const auto kind = peekKind(data);
        if (kind == Kind::Accepted) {
            player.joined = true;
            ++shard.joinedCount;
        } else if (kind == Kind::Relayed && measuring) {
            const auto relayed = Relayed::decode(data);
            if (relayed) {
                const auto frame = RpcFrame::decode(relayed->message);
                if (frame) {
                    const std::int32_t stamp = PlayerScore::decode(frame->payload)->score;
                    const auto now = static_cast<std::int32_t>(nowMicros() & 0x7FFFFFFF);
                    shard.latencies.push_back((now - stamp) & 0x7FFFFFFF);
                    ++shard.received;
                }
            }
        }
        enet_packet_destroy(event.packet);
    }
}

void serviceAll(Shard& shard, bool measuring, int timeoutMs) {
    ENetEvent event;
    int got = enet_host_service(shard.host, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0) {
        handle(shard, event, measuring);
        got = enet_host_check_events(shard.host, &event);
    }
}

cpu_set_t onlyCpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

void runShard(Shard& shard, const Options& o, std::atomic<int>& ready, std::atomic<bool>& go,
              std::atomic<bool>& measure, std::atomic<bool>& stop) {
    shard.task = "self/task/" + std::to_string(gettid());
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10); // without the right, it runs as it is
    shard.host = enet_host_create(nullptr, static_cast<std::size_t>(shard.rooms * 2), kChannelCount, 0, 0);
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(shard.host->socket, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    shard.port = ntohs(bound.sin_port);
    enet_socket_set_option(shard.host->socket, ENET_SOCKOPT_RCVBUF, 8 << 20);
    enet_socket_set_option(shard.host->socket, ENET_SOCKOPT_SNDBUF, 8 << 20);
    // The players' connections hold their acknowledgements as the game's do.
    net::datagrams::holdPlayerAcknowledgements(shard.host->socket);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = o.port;
    shard.players.resize(static_cast<std::size_t>(shard.rooms * 2));
    // Players arrive a batch at a time, as they would, rather than all in one instant.
    constexpr int kBatch = 50;
    for (std::size_t i = 0; i < shard.players.size() && !stop; ++i) {
        shard.players[i].peer = enet_host_connect(shard.host, &address, kChannelCount, 0);
        shard.players[i].peer->data = reinterpret_cast<void*>(i);
        if ((i + 1) % kBatch == 0)
            while (shard.joinedCount < static_cast<int>(i + 1) && !stop) serviceAll(shard, false, 1);
    }
    while (shard.joinedCount < shard.rooms * 2 && !stop) serviceAll(shard, false, 1);
    ++ready;
    while (!go && !stop) serviceAll(shard, false, 1);
    const double start = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    const double interval = 1.0 / o.rate;
    // Each player starts at a phase of its own, as players who joined at different times would; partners
    // sending in step would let the server answer both in one datagram far more often than a game does.
    std::mt19937 draw(static_cast<unsigned>(shard.firstRoom) + 1);
    std::uniform_real_distribution<double> phase(0, interval);
    for (Player& p : shard.players) p.nextSend = start + phase(draw);
    bool counting = false;
    while (!stop) {
        const bool measuring = measure.load(std::memory_order_relaxed);
        if (measuring && !counting) {
            counting = true;
            shard.datagramsIn = shard.host->totalReceivedPackets;
            shard.datagramsOut = net::datagrams::datagramsSent(shard.host->socket);
        }
        const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        for (Player& p : shard.players)
            if (now >= p.nextSend) {
                send(p.peer, scoreRpc(static_cast<std::int32_t>(nowMicros() & 0x7FFFFFFF)));
                p.nextSend += interval;
                if (measuring) ++shard.sent;
            }
        serviceAll(shard, measuring, 0);
        std::this_thread::sleep_for(kRoundPause);
    }
    shard.datagramsIn = shard.host->totalReceivedPackets - shard.datagramsIn;
    shard.datagramsOut = net::datagrams::datagramsSent(shard.host->socket) - shard.datagramsOut;
    net::datagrams::unmanageSocket(shard.host->socket);
    enet_host_destroy(shard.host);
}

double cpuSeconds(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string field;
    for (int i = 0; i < 13 && stat >> field; ++i) {
    }
    long utime = 0, stime = 0;
    stat >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What the kernel dropped at the UDP sockets bound to these ports, by its count per socket.
long socketDrops(const std::vector<std::uint16_t>& ports) {
    std::ifstream udp("/proc/net/udp");
    std::string line;
    std::getline(udp, line); // the column names
    long drops = 0;
    while (std::getline(udp, line)) {
        std::istringstream fields(line);
        std::string slot, local, field, last;
        fields >> slot >> local;
        while (fields >> field) last = field;
        const auto port = static_cast<std::uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) drops += std::stol(last);
    }
    return drops;
}

// How long the task has waited on a run queue for its core, in seconds.
double coreWaitSeconds(const std::string& task) {
    std::ifstream stat("/proc/" + task + "/schedstat");
    double running = 0, waiting = 0;
    stat >> running >> waiting;
    return waiting / 1e9;
}

// The kernel's count of UDP datagrams dropped for want of receive buffer, machine-wide.
long udpReceiveBufferErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.rfind("Udp:", 0) != 0) continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value)
            if (name == "RcvbufErrors") return std::stol(value);
    }
    return 0;
}

// "3-6" or "3,5,7" (or a mix).
bool parseCpuList(const std::string& text, std::vector<int>& cpus) {
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return !cpus.empty();
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--rooms")
            o.rooms = std::stoi(value);
        else if (flag == "--rate")
            o.rate = std::stod(value);
        else if (flag == "--seconds")
            o.seconds = std::stod(value);
        else if (flag == "--threads")
            o.threads = std::stoi(value);
        else if (flag == "--port")
            o.port = static_cast<std::uint16_t>(std::stoi(value));
        else if (flag == "--server")
            o.server = value;
        else if (flag == "--tick-us")
            o.tickMicros = std::stoi(value);
        else if (flag == "--server-cpu")
            o.serverCpu = std::stoi(value);
        else if (flag == "--load-cpus") {
            if (!parseCpuList(value, o.loadCpus)) return false;
        } else
            return false;
    }
    return argc % 2 == 1 && o.rooms > 0 && o.rooms <= 2047 && o.threads > 0 && o.rate > 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: sessiond-load [--rooms N<=2047] [--rate MSG/S] [--seconds S] [--threads N] [--port P]\n"
                     "                     [--server-cpu N] [--load-cpus A-B|A,B,...] [--tick-us N] [--server PATH]\n");
        return 2;
    }
    std::vector<std::string> args{o.server, "--listen",  "127.0.0.1:" + std::to_string(o.port), "--peer-timeout-ms",
                                  "10000",  "--tick-us", std::to_string(o.tickMicros)};
    std::vector<char*> argvServer;
    for (auto& a : args) argvServer.push_back(a.data());
    argvServer.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t server = 0;
    if (posix_spawn(&server, argvServer[0], &actions, nullptr, argvServer.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", o.server.c_str());
        return 1;
    }
    const cpu_set_t serverCpus = onlyCpu(o.serverCpu);
    if (o.serverCpu >= 0 && sched_setaffinity(server, sizeof serverCpus, &serverCpus) != 0) {
        std::fprintf(stderr, "cannot pin the server to cpu %d\n", o.serverCpu);
        ::kill(server, SIGTERM);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    enet_initialize();

    std::vector<Shard> shards(static_cast<std::size_t>(o.threads));
    for (int t = 0, room = 0; t < o.threads; ++t) {
        shards[t].firstRoom = room;
        shards[t].rooms = o.rooms / o.threads + (t < o.rooms % o.threads ? 1 : 0);
        room += shards[t].rooms;
    }
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, measure{false}, stop{false};
    std::vector<std::thread> threads;
    for (Shard& s : shards) {
        threads.emplace_back(runShard, std::ref(s), std::cref(o), std::ref(ready), std::ref(go), std::ref(measure),
                             std::ref(stop));
        if (!o.loadCpus.empty()) {
            const cpu_set_t set = onlyCpu(o.loadCpus[(threads.size() - 1) % o.loadCpus.size()]);
            pthread_setaffinity_np(threads.back().native_handle(), sizeof set, &set);
        }
    }
    const auto setupUntil = Clock::now() + std::chrono::seconds(60);
    while (ready < o.threads && Clock::now() < setupUntil) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool allIn = ready == o.threads;
    // One second of warm-up, then the measured run.
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure = true;
    const std::string serverPid = std::to_string(server);
    const double cpuBefore = cpuSeconds(serverPid), ownCpuBefore = cpuSeconds("self");
    const double serverWaitBefore = coreWaitSeconds(serverPid);
    std::vector<double> loadWaits;
    for (const Shard& s : shards) loadWaits.push_back(coreWaitSeconds(s.task));
    std::vector<std::uint16_t> playerPorts;
    for (const Shard& s : shards) playerPorts.push_back(s.port);
    const long dropsBefore = udpReceiveBufferErrors();
    const long serverDropsBefore = socketDrops({o.port}), playerDropsBefore = socketDrops(playerPorts);
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    const long serverDrops = socketDrops({o.port}) - serverDropsBefore;
    const long playerDrops = socketDrops(playerPorts) - playerDropsBefore;
    const double cpuUsed = cpuSeconds(serverPid) - cpuBefore, ownCpuUsed = cpuSeconds("self") - ownCpuBefore;
    const double serverWait = coreWaitSeconds(serverPid) - serverWaitBefore;
    double loadWait = 0;
    for (std::size_t i = 0; i < shards.size(); ++i)
        loadWait = std::max(loadWait, coreWaitSeconds(shards[i].task) - loadWaits[i]);
    const long drops = udpReceiveBufferErrors() - dropsBefore;
    stop = true;
    for (auto& t : threads) t.join();
    ::kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::vector<std::int64_t> all;
    long sent = 0, received = 0;
    double datagramsIn = 0, datagramsOut = 0;
    for (Shard& s : shards) {
        all.insert(all.end(), s.latencies.begin(), s.latencies.end());
        sent += s.sent;
        received += s.received;
        datagramsIn += s.datagramsIn;
        datagramsOut += s.datagramsOut;
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double q) {
        return all.empty() ? 0.0 : static_cast<double>(all[static_cast<std::size_t>(q * (all.size() - 1))]) / 1000.0;
    };
    std::printf("rooms %d (%s), players %d, %.0f messages/s per player, %.1f s measured\n", o.rooms,
                allIn ? "all joined" : "NOT ALL JOINED", o.rooms * 2, o.rate, o.seconds);
    std::printf("relayed %zu messages (%.0f/s); sent %ld, received %ld\n", all.size(),
                static_cast<double>(all.size()) / o.seconds, sent, received);
    const double relays = std::max<double>(1, static_cast<double>(all.size()));
    std::printf("datagrams per relayed message: %.2f from the server, %.2f to it\n", datagramsIn / relays,
                datagramsOut / relays);
    std::printf("relay latency ms: p50 %.3f  p99 %.3f  max %.3f\n", at(0.5), at(0.99),
                all.empty() ? 0.0 : all.back() / 1000.0);
    std::printf("server CPU: %.2f cores; load generator CPU: %.2f cores over %d threads\n", cpuUsed / o.seconds,
                ownCpuUsed / o.seconds, o.threads);
    std::printf("waited for a core while other work ran there: server %.1f ms, a load thread %.1f ms at most\n",
                serverWait * 1000, loadWait * 1000);
    std::printf("UDP datagrams dropped: %ld at the server's socket, %ld at the players', %ld on the machine\n",
                serverDrops, playerDrops, drops);
    return allIn ? 0 : 1;
}
