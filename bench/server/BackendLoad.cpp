// Load test of quorzy-backend on loopback: the real server in-process on its default 4 connection threads
// (or one per server core), driven by kept-alive HTTP clients on their own threads; enough of them that the
// server, not the wait for each reply, sets the pace. Measures closed-loop throughput of leaderboard reads
// and score updates, then latency at a fixed offered rate (timed from each request's scheduled start, so a
// stalled server cannot hide its queue), then the same read latency while slow clients hold connections
// open, the time the two forgot-password roads take, and how long a stop takes with the slow clients still
// connected.
//
// With --front PORT it drives servers that already run behind 127.0.0.1:PORT (scripts/backend-cluster)
// instead: board reads, score updates and logins per second, and with --kill-pid PID an update run during
// which that instance is killed (SIGKILL) halfway, after which every acknowledged score must be on the board.
//
//   quorzy-backend-load [--seconds S] [--connections N] [--read-rate R] [--update-rate U] [--slow-clients C]
//                       [--server-cores LIST --client-cores LIST [--server-threads T]]
//                       [--front PORT [--kill-pid PID] [--players P]]
// --server-cores and --client-cores (CPU lists such as 0 or 2-5,8) keep the in-process server's threads and
// the clients' threads apart, so that the figures belong to the server's cores alone; the server then runs
// one connection thread per server core unless --server-threads says otherwise.
// Run with 2>/dev/null (or 2>FILE): the server logs one line per request to standard error.

#include "bench/server/ServingBackend.h"
#include "bench/server/SignUp.h"
#include "server/backend/BackendServer.h"
#include "server/backend/Boards.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quorzy::backend;
using Steady = std::chrono::steady_clock;
using nlohmann::json;

namespace {

struct Options {
    double seconds = 3;
    int connections = 32;
    double readRate = 20'000;  // half of the 40,000 Quorzy board reads per second to reach
    double updateRate = 2'500; // half of the 5,000 updates per second to reach
    int slowClients = 200;
    int front = 0;   // port of servers already running; 0: run one in-process
    int killPid = 0; // an instance to kill halfway through the update run against the front
    int players = 200;
    std::string serverCores; // empty: wherever the scheduler puts them
    std::string clientCores;
    int serverThreads = 0; // 0: one per server core, or the server's default
};

// "0-2,5" as a set of CPUs; empty when the list is malformed.
cpu_set_t cpuList(const std::string& list) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t used = 0;
        const int first = std::stoi(list.substr(at), &used);
        at += used;
        int last = first;
        if (at < list.size() && list[at] == '-') {
            last = std::stoi(list.substr(at + 1), &used);
            at += used + 1;
        }
        for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &cpus);
        if (at < list.size() && list[at] != ',') throw std::runtime_error("bad CPU list " + list);
        ++at;
    }
    return cpus;
}

// Pins the calling thread, and every thread it starts from now on, to `list` (nothing when it is empty).
void pinTo(const std::string& list) {
    if (list.empty()) return;
    const cpu_set_t cpus = cpuList(list);
    if (::sched_setaffinity(0, sizeof cpus, &cpus) != 0) throw std::runtime_error("cannot pin to CPUs " + list);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const double value = std::atof(argv[i + 1]);
        if (key == "--seconds")
            options.seconds = value;
        else if (key == "--connections")
            options.connections = static_cast<int>(value);
        else if (key == "--read-rate")
            options.readRate = value;
        else if (key == "--update-rate")
            options.updateRate = value;
        else if (key == "--slow-clients")
            options.slowClients = static_cast<int>(value);
        else if (key == "--front")
            options.front = static_cast<int>(value);
        else if (key == "--kill-pid")
            options.killPid = static_cast<int>(value);
        else if (key == "--players")
            options.players = static_cast<int>(value);
        else if (key == "--server-cores")
            options.serverCores = argv[i + 1];
        else if (key == "--client-cores")
            options.clientCores = argv[i + 1];
        else if (key == "--server-threads")
            options.serverThreads = static_cast<int>(value);
        else
            throw std::runtime_error("unknown option " + key);
    }
    return options;
}

// One request of a workload, sent by client thread `worker`; true when the server said 200.
using Request = std::function<bool(httplib::Client&, int worker, std::int64_t sequence)>;

struct Outcome {
    std::int64_t ok = 0;
    std::int64_t failed = 0;
    std::vector<double> latenciesMs;
    double seconds = 0;
    double serverCpuSeconds = -1; // what the in-process server used; below 0 when it runs elsewhere
};

double cpuSeconds(clockid_t clock) {
    timespec time{};
    ::clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

std::unique_ptr<httplib::Client> connect(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    // Headers and body go out in separate writes; without this, Nagle holds the body for a delayed ACK.
    client->set_tcp_nodelay(true);
    return client;
}

// Each connection sends back to back for `seconds`. The server's CPU time is the process's, less what the
// client threads used, while the main thread only waits: a figure of the server's cost per request that a
// busy machine disturbs far less than the rate.
Outcome closedLoop(int port, const Options& options, const Request& request) {
    std::atomic<std::int64_t> ok{0};
    std::atomic<std::int64_t> failed{0};
    std::vector<double> clientCpuSeconds(static_cast<std::size_t>(options.connections), 0);
    const double processCpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto end = Steady::now() + std::chrono::duration<double>(options.seconds);
    const auto start = Steady::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < options.connections; ++w)
        workers.emplace_back([&, w] {
            const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            auto client = connect(port);
            for (std::int64_t n = 0; Steady::now() < end; ++n) (request(*client, w, n) ? ok : failed)++;
            client.reset();
            clientCpuSeconds[static_cast<std::size_t>(w)] = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        });
    for (auto& worker : workers) worker.join();
    Outcome outcome{ok.load(), failed.load(), {}, std::chrono::duration<double>(Steady::now() - start).count()};
    if (options.front == 0) {
        double clients = 0;
        for (double seconds : clientCpuSeconds) clients += seconds;
        outcome.serverCpuSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart - clients;
    }
    return outcome;
}

// Requests are due at a fixed total rate, spread round-robin over the connections.
Outcome openLoop(int port, const Options& options, double rate, const Request& request) {
    const std::int64_t total = static_cast<std::int64_t>(rate * options.seconds);
    const auto interval = std::chrono::duration<double>(1.0 / rate);
    std::vector<std::vector<double>> latencies(options.connections);
    std::atomic<std::int64_t> ok{0};
    std::atomic<std::int64_t> failed{0};
    const auto start = Steady::now() + std::chrono::milliseconds(20);
    std::vector<std::thread> workers;
    for (int w = 0; w < options.connections; ++w)
        workers.emplace_back([&, w] {
            auto client = connect(port);
            for (std::int64_t n = w; n < total; n += options.connections) {
                const auto due =
                    start + std::chrono::duration_cast<Steady::duration>(interval * static_cast<double>(n));
                std::this_thread::sleep_until(due);
                (request(*client, w, n) ? ok : failed)++;
                latencies[w].push_back(std::chrono::duration<double, std::milli>(Steady::now() - due).count());
            }
        });
    for (auto& worker : workers) worker.join();
    Outcome outcome{ok.load(), failed.load(), {}, options.seconds};
    for (auto& part : latencies) outcome.latenciesMs.insert(outcome.latenciesMs.end(), part.begin(), part.end());
    std::sort(outcome.latenciesMs.begin(), outcome.latenciesMs.end());
    return outcome;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

void printThroughput(const char* name, const Outcome& outcome) {
    std::printf("%-34s %10.0f req/s  (%lld ok, %lld failed)", name, static_cast<double>(outcome.ok) / outcome.seconds,
                static_cast<long long>(outcome.ok), static_cast<long long>(outcome.failed));
    if (outcome.serverCpuSeconds >= 0 && outcome.ok > 0)
        std::printf("  server CPU %.1f us each", outcome.serverCpuSeconds * 1e6 / static_cast<double>(outcome.ok));
    std::printf("\n");
}

void printLatency(const char* name, double rate, const Outcome& outcome) {
    std::printf("%-34s at %6.0f req/s: p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%lld ok, %lld failed)\n", name, rate,
                percentile(outcome.latenciesMs, 0.50), percentile(outcome.latenciesMs, 0.99),
                outcome.latenciesMs.empty() ? 0.0 : outcome.latenciesMs.back(), static_cast<long long>(outcome.ok),
                static_cast<long long>(outcome.failed));
}

// Connections that send one byte of a request every 100 ms, as a slow or hostile client does; each one the
// server closes is opened again, so `count` stay connected until the object goes.
class SlowClients {
public:
    SlowClients(int port, int count) : port_(port), sockets_(static_cast<std::size_t>(count), -1) {
        trickler_ = std::thread([this] {
            const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
            for (std::size_t step = 0; !done_; ++step) {
                for (int& fd : sockets_) {
                    if (fd < 0) fd = open();
                    const char byte = request[step % request.size()];
                    if (fd >= 0 && ::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
                        ::close(fd);
                        fd = -1;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~SlowClients() {
        done_ = true;
        trickler_.join();
        for (int fd : sockets_)
            if (fd >= 0) ::close(fd);
    }

private:
    int open() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        return -1;
    }

    int port_;
    std::vector<int> sockets_;
    std::atomic<bool> done_{false};
    std::thread trickler_;
};

// Mean milliseconds of a forgot-password request for an e-mail with an account and for one without,
// interleaved so that both see the same load.
std::pair<double, double> forgotPasswordRoads(int port, int rounds) {
    auto client = connect(port);
    double known = 0, unknown = 0;
    for (int i = 0; i < rounds; ++i)
        for (double* total : {&known, &unknown}) {
            const std::string email =
                total == &known ? "player" + std::to_string(i % 200) : "nobody" + std::to_string(i);
            const auto start = Steady::now();
            client->Post("/api/game/forget-password", json{{"email", email + "@example.com"}}.dump(),
                         "application/json");
            *total += std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        }
    return {known / rounds, unknown / rounds};
}

std::string signUp(int port, const std::string& name) {
    httplib::Client client("127.0.0.1", port);
    return bench_backend::signUp(client, name);
}

httplib::Headers tokenHeaders(const std::string& token) { return {{"x-auth-token", token}}; }

bool postScore(httplib::Client& client, const BoardEndpoints& board, const std::string& token, std::int64_t score) {
    const auto result =
        client.Post(board.updatePath, tokenHeaders(token),
                    "{\"" + std::string(board.scoreMember) + "\":" + std::to_string(score) + "}", "application/json");
    return result && result->status == 200;
}

// Players sign up, each with scores on both boards.
std::vector<std::string> populate(int port, int players) {
    std::vector<std::string> tokens;
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < players; ++i) {
        tokens.push_back(signUp(port, "player" + std::to_string(i)));
        postScore(client, kBoards[0], tokens.back(), i * 37 % 1000);
        postScore(client, kBoards[1], tokens.back(), i * 53 % 1000);
    }
    return tokens;
}

Request boardRead(const BoardEndpoints& board) {
    return [&board](httplib::Client& client, int, std::int64_t) {
        const auto result = client.Get(board.readPath);
        return result && result->status == 200;
    };
}

Request scoreUpdate(const std::vector<std::string>& tokens) {
    return [&tokens](httplib::Client& client, int worker, std::int64_t sequence) {
        return postScore(client, kBoards[0], tokens[static_cast<std::size_t>(worker) % tokens.size()], 1000 + sequence);
    };
}

// A log-in and log-out per request, on an account of the connection's own, so no session blocks the next.
Request loginCycle(int port, int connections) {
    httplib::Client client("127.0.0.1", port);
    for (int w = 0; w < connections; ++w)
        client.Get("/api/game/logout", tokenHeaders(signUp(port, "login" + std::to_string(w))));
    return [](httplib::Client& client, int worker, std::int64_t) {
        const std::string email = "login" + std::to_string(worker) + "@example.com";
        const auto login = client.Post("/api/game/login",
                                       json{{"email", email}, {"password", "secret-123"}, {"isNewBuild", true}}.dump(),
                                       "application/json");
        if (!login || login->status != 200) return false;
        const std::string token = json::parse(login->body)["data"]["token"];
        const auto logout = client.Get("/api/game/logout", tokenHeaders(token));
        return logout && logout->status == 200;
    };
}

// Scores rise on the Quorzy board for the first 100 players while `killPid` is killed halfway; then every
// score the servers acknowledged must be on the board. Returns the number of acknowledged scores missing.
int updatesSurviveAKill(int port, const Options& options, const std::vector<std::string>& tokens) {
    const std::size_t tracked = std::min<std::size_t>(100, tokens.size());
    std::vector<std::int64_t> acknowledged(tracked, 0);
    std::mutex mutex;
    const Request update = [&](httplib::Client& client, int worker, std::int64_t sequence) {
        const std::size_t player =
            (static_cast<std::size_t>(worker) +
             static_cast<std::size_t>(sequence) * static_cast<std::size_t>(options.connections)) %
            tracked;
        const std::int64_t score = 1'000'000 + sequence * options.connections + worker;
        if (!postScore(client, kBoards[1], tokens[player], score)) return false;
        std::lock_guard lock(mutex);
        acknowledged[player] = std::max(acknowledged[player], score);
        return true;
    };
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds / 2));
        ::kill(options.killPid, SIGKILL);
    });
    printThroughput("Quorzy updates, one instance killed", closedLoop(port, options, update));
    killer.join();
    // A board reply kept in memory may be a second old.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    httplib::Client client("127.0.0.1", port);
    const auto board = client.Get(kBoards[1].readPath);
    if (!board || board->status != 200) return static_cast<int>(tracked);
    std::map<std::string, std::int64_t> shown;
    for (const json& row : json::parse(board->body)) shown[row["name"]] = row[kBoards[1].scoreMember];
    int missing = 0;
    for (std::size_t i = 0; i < tracked; ++i)
        if (acknowledged[i] > 0 && shown["player" + std::to_string(i)] < acknowledged[i]) ++missing;
    return missing;
}

// Throughput through servers that already run behind a front such as HAProxy.
int driveFront(const Options& options) {
    const int port = options.front;
    const std::vector<std::string> tokens = populate(port, options.players);
    // Logins wait on the hash threads: more connections than their queues hold only collect 503s.
    Options loginOptions = options;
    loginOptions.connections = std::min(options.connections, 16);
    const Request logins = loginCycle(port, loginOptions.connections);
    std::printf("front 127.0.0.1:%d, %d client connections, %.1f s per run\n", port, options.connections,
                options.seconds);
    printThroughput("MEGA board reads (top 10)", closedLoop(port, options, boardRead(kBoards[0])));
    printThroughput("Quorzy board reads (top 100)", closedLoop(port, options, boardRead(kBoards[1])));
    printThroughput("MEGA score updates", closedLoop(port, options, scoreUpdate(tokens)));
    printThroughput("logins (with a log-out each)", closedLoop(port, loginOptions, logins));
    if (options.killPid <= 0) return 0;
    const int missing = updatesSurviveAKill(port, options, tokens);
    std::printf("%-34s %d\n", "acknowledged scores missing", missing);
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (options.front > 0) return driveFront(options);
    char pattern[] = "/tmp/quorzy-backend-load-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;

    Config config = bench_backend::loadTestConfig(dir);
    config.keepAliveRequests = 1'000'000;
    if (options.serverThreads > 0)
        config.workerThreads = options.serverThreads;
    else if (!options.serverCores.empty()) {
        const cpu_set_t cpus = cpuList(options.serverCores);
        config.workerThreads = CPU_COUNT(&cpus);
    }
    // The server's threads start from this one and the serving thread below, so they keep its CPUs.
    pinTo(options.serverCores);
    auto serving = bench_backend::ServingBackend::start(config);
    if (!serving) return 1;
    const int port = serving->port();
    pinTo(options.clientCores);

    const std::vector<std::string> tokens = populate(port, options.players);
    const Request readMega = boardRead(kBoards[0]);
    const Request readQuorzy = boardRead(kBoards[1]);
    const Request update = scoreUpdate(tokens);

    std::printf("quorzy-backend on %d connection threads (CPUs %s), %d client connections (CPUs %s), %.1f s per run\n",
                config.workerThreads, options.serverCores.empty() ? "any" : options.serverCores.c_str(),
                options.connections, options.clientCores.empty() ? "any" : options.clientCores.c_str(),
                options.seconds);
    printThroughput("MEGA board reads (top 10)", closedLoop(port, options, readMega));
    printThroughput("Quorzy board reads (top 100)", closedLoop(port, options, readQuorzy));
    printThroughput("MEGA score updates", closedLoop(port, options, update));
    printLatency("MEGA board reads", options.readRate, openLoop(port, options, options.readRate, readMega));
    printLatency("Quorzy board reads", options.readRate, openLoop(port, options, options.readRate, readQuorzy));
    printLatency("MEGA score updates", options.updateRate, openLoop(port, options, options.updateRate, update));
    const auto [known, unknown] = forgotPasswordRoads(port, 1000);
    std::printf("%-34s known e-mail %.4f ms, unknown %.4f ms, difference %+.4f ms\n", "forgot-password (mean)", known,
                unknown, known - unknown);

    auto stopStart = Steady::now();
    {
        SlowClients slow(port, options.slowClients);
        char name[64];
        std::snprintf(name, sizeof name, "reads with %d slow clients", options.slowClients);
        printLatency(name, options.readRate, openLoop(port, options, options.readRate, readQuorzy));
        stopStart = Steady::now();
        serving->stop();
    }
    std::printf("%-34s %.0f ms\n", "stop with the slow clients connected",
                std::chrono::duration<double, std::milli>(Steady::now() - stopStart).count());
    serving.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
