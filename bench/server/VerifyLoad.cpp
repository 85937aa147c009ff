// Verifying run records: the CPU time of re-simulating a five-minute run in the verifier's confined game
// process, and how many five-minute runs the real endpoint verifies a second with 4 workers, from the
// first upload to the last record kept (each figure: min and median of 5). The record is five minutes of
// MEGA mode flown with a tap every 0.45 s, made in-process; each account posts its score, then uploads it.
//
// quorzy-backend-verify-load [--records N]
#include "bench/RecordedRuns.h"
#include "bench/server/ServingBackend.h"
#include "bench/server/SignUp.h"
#include "replay/RecordCodec.h"
#include "server/backend/BackendServer.h"
#include "server/backend/ConfinedProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using namespace quorzy::backend;
using Steady = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kRepeats = 5;
constexpr int kWorkers = 4;

struct Figures {
    double min, median;
};

Figures summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

std::string bytesOf(const quorzy::replay::RunRecord& record) {
    const auto bytes = quorzy::replay::encodeRecord(record);
    return {bytes.begin(), bytes.end()};
}

// CPU seconds of one confined `quorzy --replay` of the record, as a verifier worker runs it.
double replayCpuSeconds(const std::filesystem::path& folder, const std::string& record) {
    std::ofstream(folder / "record.qzr", std::ios::binary) << record;
    const std::atomic<bool> never{false};
    auto end = runConfined(QUORZY_GAME_BINARY, {"--replay", "record.qzr", "--headless", "--data-dir", "data"}, folder,
                           {}, never);
    if (!end || end->exitCode != 0) {
        std::fprintf(stderr, "the replay failed: %s\n", end ? end->outputTail.c_str() : end.error().message.c_str());
        std::exit(1);
    }
    return end->cpuSeconds;
}

// Uploads the record for every account at once and waits until the workers have played them all; the
// seconds from the first upload to the last record kept.
double verifyThroughEndpoint(BackendServer& server, const std::vector<std::string>& tokens, const std::string& record) {
    const auto start = Steady::now();
    std::vector<std::thread> uploads;
    for (std::size_t slice = 0; slice < 4; ++slice)
        uploads.emplace_back([&, slice] {
            httplib::Client client("127.0.0.1", server.port());
            for (std::size_t i = slice; i < tokens.size(); i += 4) {
                const auto sent = client.Post("/api/run-records/mega", {{"x-auth-token", tokens[i]}}, record,
                                              "application/octet-stream");
                if (!sent || sent->status != 202) throw std::runtime_error("an upload was not queued");
            }
        });
    for (std::thread& t : uploads) t.join();
    server.flushVerification();
    return std::chrono::duration<double>(Steady::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int records = argc == 3 && std::string(argv[1]) == "--records" ? std::atoi(argv[2]) : 40;
    std::string pattern = (std::filesystem::temp_directory_path() / "quorzy-verify-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path dir = pattern;

    const quorzy::replay::RunRecord run = bench_runs::fiveMinutesOfMega(QUORZY_VERSION, false);
    if (run.outcome.deathFrame) {
        std::fprintf(stderr, "the avatar died at frame %u: not a five-minute run\n", *run.outcome.deathFrame);
        return 1;
    }
    const std::string record = bytesOf(run);
    std::vector<double> cpu;
    std::filesystem::create_directories(dir / "replay");
    for (int i = 0; i < kRepeats; ++i) cpu.push_back(replayCpuSeconds(dir / "replay", record));

    Config config = bench_backend::loadTestConfig(dir);
    config.gameBinary = QUORZY_GAME_BINARY;
    config.verifyWorkers = kWorkers;
    config.verifyQueue = records;
    const auto serving = bench_backend::ServingBackend::start(config);
    if (!serving) return 1;
    std::vector<std::string> tokens;
    httplib::Client client("127.0.0.1", serving->port());
    for (int i = 0; i < records; ++i) {
        tokens.push_back(bench_backend::signUp(client, "pilot" + std::to_string(i)));
        client.Post("/api/update_highest_score", {{"x-auth-token", tokens.back()}},
                    json{{"highest_score", run.outcome.scoreAPI}}.dump(), "application/json");
    }
    std::vector<double> rate;
    for (int i = 0; i < kRepeats; ++i)
        rate.push_back(records / verifyThroughEndpoint(serving->server(), tokens, record));
    const auto verified = client.Get("/api/get_highest_score_users/10?verified=1");
    const std::size_t shown = verified ? json::parse(verified->body).size() : 0;
    serving->stop();
    std::filesystem::remove_all(dir);

    const auto print = [](const char* what, const Figures& f, const char* unit) {
        std::printf("%-58s min %7.3f  median %7.3f %s\n", what, f.min, f.median, unit);
    };
    std::printf("a five-minute MEGA record: %zu bytes, score %d; %d records a round\n", record.size(),
                run.outcome.scoreAPI, records);
    print("re-simulation CPU of one record (confined process)", summary(cpu), "s");
    print("verified through the endpoint by 4 workers", summary(rate), "runs/s");
    std::printf("verified rows on the MEGA board afterwards: %zu (of its top 10)\n", shown);
    return 0;
}
