// Web request benchmarks against a loopback server (run by hand: build/bench/net_bench).
//   NetThroughput: 1,000 small GETs, 16 in flight, once through a bare libcurl multi loop and once
//     through WebRequest on the engine's per-frame poll; reports both rates and their ratio.
//   NetPollWith50InFlight: the cost of the per-frame poll while 50 requests wait for an answer.
#include "engine/core/Object.h"
#include "net/WebRequest.h"
#include "tests/net/NetFixture.h"
#include "tests/net/RecordingServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>

namespace {

constexpr int kRequests = 1000;
// Must not exceed kRequests, since both loops below start this many requests before checking the
// total.
constexpr int kWindow = 16;

using Seconds = std::chrono::duration<double>;

// Each request gets its own easy handle, but connections can still be reused, because the multi
// handle holds the connection pool.
double bareCurlSeconds(const std::string& url) {
    CURLM* multi = curl_multi_init();
    int started = 0, finished = 0;
    auto start = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Returning the full size tells libcurl the body was taken; without a callback it would go
        // to stdout. The unary plus makes the lambda a plain function pointer, which a variadic
        // call needs.
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t s, std::size_t n, void*) { return s * n; });
        curl_multi_add_handle(multi, easy);
        ++started;
    };
    const auto begin = std::chrono::steady_clock::now();
    while (started < kWindow) start();
    while (finished < kRequests) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &queued)) {
            if (m->msg != CURLMSG_DONE) continue;
            curl_multi_remove_handle(multi, m->easy_handle);
            curl_easy_cleanup(m->easy_handle);
            ++finished;
            // Each completion starts one successor, keeping 16 in flight until started reaches
            // 1,000; the last 16 completions start none, so finished ends at exactly 1,000.
            if (started < kRequests) start();
        }
        curl_multi_poll(multi, nullptr, 0, 0, nullptr); // spins, as the frame loop does
    }
    // Read before the cleanup, so closing the pooled connections is not counted.
    const Seconds elapsed = std::chrono::steady_clock::now() - begin;
    curl_multi_cleanup(multi);
    return elapsed.count();
}

double engineSeconds(const std::string& url) {
    net_test::NetEngine e;
    int started = 0, finished = 0;
    // A std::function, because the lambda has to name itself to start the next request from the
    // completion callback. The callbacks hold references to these locals, which is sound because
    // the loop below waits until all 1,000 have run.
    std::function<void()> start = [&] {
        ++started;
        quorzy::WebRequest(e.host(), std::nullopt, url, quorzy::RequestMethod::GET, quorzy::EncodeMethod::JSON,
                           [&](const std::string&) {
                               ++finished;
                               if (started < kRequests) start();
                           },
                           {});
    };
    const auto begin = std::chrono::steady_clock::now();
    while (started < kWindow) start();
    while (finished < kRequests) e.headless().frame();
    const Seconds elapsed = std::chrono::steady_clock::now() - begin;
    return elapsed.count();
}

// Both clients run in turn in every iteration against the same server and URL, and their times are
// summed.
void NetThroughput(benchmark::State& state) {
    net_test::RecordingServer server;
    server.reply({200, R"({"success":true})"});
    const std::string url = server.url("/api/version/get");
    double bare = 0, ours = 0;
    for (auto _ : state) {
        bare += bareCurlSeconds(url);
        ours += engineSeconds(url);
    }
    const double n = static_cast<double>(state.iterations()) * kRequests;
    state.counters["bare_per_s"] = n / bare;
    state.counters["engine_per_s"] = n / ours;
    // Both send the same number of requests, so the inverse ratio of times is the ratio of rates:
    // 2 s bare against 4 s here gives 0.5, half the bare rate.
    state.counters["engine_vs_bare"] = bare / ours;
}
BENCHMARK(NetThroughput)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fifty requests to a server that never answers, all connected and sent, now waiting.
void startFiftyWaiting(net_test::NetEngine& e, const net_test::SilentListener& silent) {
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/x";
    for (int i = 0; i < 50; ++i)
        quorzy::WebRequest(e.host(), std::nullopt, url, quorzy::RequestMethod::GET, quorzy::EncodeMethod::JSON, {}, {});
    e.headless().frames(20);
}

void NetPollWith50InFlight(benchmark::State& state) {
    // Declared before the engine so that it is destroyed after it: the port stays open as long as
    // requests wait on it.
    net_test::SilentListener silent;
    net_test::NetEngine e;
    startFiftyWaiting(e, silent);
    for (auto _ : state) e.web().poll();
    // Shows whether all fifty were still waiting at the end; a lower count means the polls timed a
    // lighter load.
    state.counters["in_flight"] = static_cast<double>(e.web().inFlight());
}
BENCHMARK(NetPollWith50InFlight)->Unit(benchmark::kMicrosecond);

// The same fifty waiting requests, but timing a whole engine frame instead of the poll alone.
void NetFrameWith50InFlight(benchmark::State& state) {
    net_test::SilentListener silent;
    net_test::NetEngine e;
    startFiftyWaiting(e, silent);
    for (auto _ : state) e.headless().frame();
    state.counters["in_flight"] = static_cast<double>(e.web().inFlight());
}
BENCHMARK(NetFrameWith50InFlight)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
