/*
 * Sets up a private PostgreSQL cluster in a temporary folder, serves it on a loopback port and
 * hands out new databases in it. Callers ask missingReason() first; an empty answer means the
 * constructor has what it needs to run initdb and start(). The server programs go through run(),
 * which waits for them and turns a failure into an exception carrying their logs. PostgreSQL
 * refuses to run as root, so for root run() switches to an unprivileged user, who must own the
 * cluster's folder.
 */
#include "tests/server/PostgresServer.h"

#include "tests/support/ChildProcess.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace quorzy::backend::test {

namespace {

constexpr const char* kUser = "quorzy";
constexpr const char* kUnprivileged = "nobody";

// Debian keeps each major version's server programs in its own folder, off PATH.
std::filesystem::path serverBinDir() {
    std::vector<std::filesystem::path> found;
    // With the error code, a missing folder gives an empty loop and so an empty path, which
    // missingReason() reports, not an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
        if (std::filesystem::exists(entry.path() / "bin" / "pg_ctl")) found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    return *std::max_element(found.begin(), found.end());
}

std::filesystem::path onPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return std::filesystem::path(dir) / program;
    // The sbin folders are often left out of PATH, so they are tried as well.
    for (const char* dir : {"/usr/sbin", "/sbin"})
        if (::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return std::filesystem::path(dir) / program;
    return {};
}

bool asRoot() { return ::geteuid() == 0; }

// A file that doesn't exist reads as empty, which run() relies on when a command fails before the
// server has written its log.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::string PostgresServer::missingReason() {
    if (serverBinDir().empty()) return "the PostgreSQL server programs (Debian package postgresql) are not installed";
    if (asRoot() && onPath("runuser").empty())
        return "running as root without runuser to start PostgreSQL unprivileged";
    if (asRoot() && !::getpwnam(kUnprivileged))
        return "running as root and there is no user \"nobody\" to run PostgreSQL";
    return {};
}

PostgresServer::PostgresServer() : home_(dir_.path() / "postgres"), port_(testing_support::freeLoopbackPort()) {
    std::filesystem::create_directory(home_);
    if (asRoot()) {
        const passwd* user = ::getpwnam(kUnprivileged);
        // mkdtemp makes the folder 0700. Mode 0701 lets the other user pass through to home_
        // without being able to list what lies beside it.
        std::filesystem::permissions(dir_.path(),
                                     std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
        if (!user || ::chown(home_.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand the PostgreSQL folder to " + std::string(kUnprivileged));
    }
    // Trust authentication is why urlOf() needs no password, and the C locale keeps sort order the
    // same on every machine.
    run({(serverBinDir() / "initdb").string(), "-D", (home_ / "data").string(), "-U", kUser, "-A", "trust", "-E",
         "UTF8", "--locale=C", "--no-sync", "--no-instructions"});
    start();
}

PostgresServer::~PostgresServer() {
    if (!running_) return;
    // An exception leaving a destructor would end the test program. Immediate mode skips the
    // orderly shutdown, since the data is thrown away anyway.
    try {
        run({(serverBinDir() / "pg_ctl").string(), "-D", (home_ / "data").string(), "-m", "immediate", "-w", "-s",
             "stop"});
    } catch (const std::exception&) {
        // Nothing more to do: the folder goes with the test either way.
    }
}

void PostgresServer::start() {
    // Durability is not what these tests look at: no flushes keeps them quick.
    const std::string options = "-p " + std::to_string(port_) +
                                " -c listen_addresses=127.0.0.1 -c unix_socket_directories=" + home_.string() +
                                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With -w the call returns only once the server accepts connections, so createDatabase() can
    // follow at once.
    run({(serverBinDir() / "pg_ctl").string(), "-D", (home_ / "data").string(), "-l", (home_ / "log").string(), "-o",
         options, "-w", "-s", "start"});
    running_ = true;
}

void PostgresServer::stop() {
    // Fast mode drops open connections but shuts down in order, so start() can bring the same data
    // back.
    run({(serverBinDir() / "pg_ctl").string(), "-D", (home_ / "data").string(), "-m", "fast", "-w", "-s", "stop"});
    running_ = false;
}

std::string PostgresServer::createDatabase() {
    // The counter makes names unique within this server: test1, test2 and so on.
    const std::string name = "test" + std::to_string(++databases_);
    pqxx::connection connection(urlOf("postgres"));
    // CREATE DATABASE is refused inside a transaction block, so the statement has to run without
    // one.
    pqxx::nontransaction tx(connection);
    tx.exec0("CREATE DATABASE " + name);
    return urlOf(name);
}

std::string PostgresServer::urlOf(const std::string& database) const {
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

void PostgresServer::run(std::vector<std::string> args) const {
    // The prefix is four words long, which is why the error text takes the program from index 4
    // for root and index 0 otherwise.
    if (asRoot()) args.insert(args.begin(), {onPath("runuser").string(), "-u", kUnprivileged, "--"});
    const std::filesystem::path output = dir_.path() / "commands.log";
    const pid_t pid = testing_support::spawnProcess(args, output);
    // A failed spawn counts as status -1 and takes the same error path as a command that exits
    // with an error.
    const int status = pid > 0 ? testing_support::waitForExit(pid) : -1;
    if (status != 0)
        throw std::runtime_error(args.front() + " " + args[asRoot() ? 4 : 0] + " failed (" + std::to_string(status) +
                                 "): " + readFile(output) + readFile(home_ / "log"));
}

} // namespace quorzy::backend::test
