/*
 * Runs the backend for tests in two ways and reaches both through the same HTTP client.
 * TestBackend serves from a thread inside the test and reads the time from an atomic counter that
 * the test moves; BackendProcess spawns the binary and polls it until it answers. Requests open a
 * connection of their own, and toResult turns each outcome, a missing answer included, into an
 * HttpResult, so tests compare statuses and handle no transport errors.
 */
#include "tests/server/BackendTestServer.h"

#include "server/backend/Clock.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quorzy::backend::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorzy-backend-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
    // buffer.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code doesn't throw on a file system error, which in a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

HttpResult toResult(const httplib::Result& result) {
    HttpResult out;
    if (!result) return out;
    out.status = result->status;
    out.body = result->body;
    out.headers = result->headers;
    // With exceptions off, a body that is not JSON parses to a discarded value, which is then
    // replaced by null.
    out.json = nlohmann::json::parse(out.body, nullptr, false);
    if (out.json.is_discarded()) out.json = nullptr;
    return out;
}

httplib::Headers tokenHeader(const std::string& token) {
    return token.empty() ? httplib::Headers{} : httplib::Headers{{"x-auth-token", token}};
}

} // namespace

std::unique_ptr<httplib::Client> TestClient::connect() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Binds the outgoing side, so the server sees this as the peer address and keeps separate
    // back-off counts for it.
    if (!from_.empty()) client->set_interface(from_.c_str());
    return client;
}

HttpResult TestClient::get(const std::string& path, const std::string& token) const {
    return toResult(connect()->Get(path, tokenHeader(token)));
}

HttpResult TestClient::post(const std::string& path, const std::string& body, const std::string& token,
                            const std::string& contentType) const {
    return toResult(connect()->Post(path, tokenHeader(token), body, contentType));
}

HttpResult TestClient::login(const std::string& email, const std::string& password) const {
    return post("/api/game/login", nlohmann::json{{"email", email}, {"password", password}, {"isNewBuild", true}});
}

std::string TestClient::signUp(const std::string& email, const std::string& username,
                               const std::string& password) const {
    const HttpResult registered =
        post("/api/game/register", nlohmann::json{{"email", email}, {"password", password}, {"username", username}});
    EXPECT_EQ(registered.status, 201) << registered.body;
    const HttpResult loggedIn = login(email, password);
    EXPECT_EQ(loggedIn.status, 200) << loggedIn.body;
    // Without the check, indexing a null reply would throw and hide the failure recorded above.
    return loggedIn.json.is_object() ? loggedIn.json["data"].value("token", "") : "";
}

Config testConfig(const std::filesystem::path& dataDir) {
    Config config;
    // Port 0 lets the system choose, so tests can run side by side; TestBackend::port() asks the
    // server for the real one.
    config.listenPort = 0;
    config.dataDir = dataDir;
    config.latestVersion = "1.8.5";
    config.argon2Passes = 1;
    config.argon2MemoryKiB = 64;
    // Tests sign many players up from one address.
    config.registrationBackoff.freeFailures = 1'000;
    return config;
}

// The clock is read once and then stands still until advanceClock. The adjustment runs after
// testConfig, so a test's own value wins.
TestBackend::TestBackend(const std::function<void(Config&)>& adjust) : nowMs_(systemClock()()) {
    Config config = testConfig(dir_.path() / "data");
    if (adjust) adjust(config);
    auto server = BackendServer::create(config, [this] { return nowMs_.load(); });
    if (!server) throw std::runtime_error("backend did not start: " + server.error().message);
    server_ = std::move(*server);
    thread_ = std::thread([this] { (void)server_->serve(); });
    while (!server_->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestBackend::~TestBackend() {
    // stop() makes serve() return. The join must come before the members go, because the thread
    // still uses server_ and destroying a joinable thread ends the program.
    server_->stop();
    thread_.join();
}

const std::vector<std::string> kCheapHashing = {"--argon2-passes", "1", "--argon2-memory-kib", "64"};

BackendProcess::BackendProcess(const std::filesystem::path& dataDir, std::vector<std::string> extraArgs,
                               const std::filesystem::path& logFile)
    : port_(testing_support::freeLoopbackPort()) {
    std::vector<std::string> args = {
        QUORZY_BACKEND_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_), "--data-dir", dataDir.string(),
        "--latest-version",    "1.8.5"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = testing_support::spawnProcess(args, logFile);
    EXPECT_GT(pid_, 0);
    // Polls for about five seconds at 10 ms steps; status 0, no answer yet, counts as not ready.
    // After that it goes on without failing, and the test's first request shows the trouble.
    for (int i = 0; i < 500 && client().get("/health").status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

BackendProcess::~BackendProcess() {
    // kill with pid 0 would signal the test's own process group, and with -1 every process it may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    testing_support::waitForExit(pid_);
}

std::int64_t BackendProcess::peakMemoryBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // The value is in kB after the six characters of the label: "VmHWM: 2048 kB" gives 2,097,152.
    // The result is -1 when the process is gone or the line is absent.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

int BackendProcess::signalAndWait(int signal) {
    ::kill(pid_, signal);
    const int status = testing_support::waitForExit(pid_);
    // Once the child is reaped its number can be reused, so clearing it keeps the destructor from
    // killing a stranger.
    pid_ = 0;
    return status;
}

} // namespace quorzy::backend::test
