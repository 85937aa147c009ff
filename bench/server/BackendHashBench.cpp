// What one login costs: Argon2id hashing and verification at the server's default cost.

#include "server/backend/Config.h"
#include "server/backend/PasswordHasher.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

namespace {

using quorzy::backend::Config;
using quorzy::backend::PasswordHasher;

// Builds the hasher both benchmarks share from a default-constructed Config, so the timings follow
// the server's default cost. The memory cost is converted from KiB to bytes: 1,024 KiB would
// become 1,048,576.
PasswordHasher defaultHasher() {
    const Config defaults;
    return PasswordHasher({defaults.argon2Passes, defaults.argon2MemoryKiB * 1024});
}

void BM_HashPassword(benchmark::State& state) {
    const PasswordHasher hasher = defaultHasher();
    for (auto _ : state) benchmark::DoNotOptimize(hasher.hash("correct horse battery"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_VerifyPassword(benchmark::State& state) {
    const PasswordHasher hasher = defaultHasher();
    // Hashed once before the loop, so only verification is timed, and with the matching password.
    const std::string stored = *hasher.hash("correct horse battery");
    for (auto _ : state) benchmark::DoNotOptimize(hasher.verify(stored, "correct horse battery"));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Written out instead of BENCHMARK_MAIN because libsodium must be initialised before any
    // hashing; it returns 1 when already initialised, so only a negative result stops the run.
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
