/*
 * Runs redis-server as a child process and talks to it through hiredis. The port is drawn once, in
 * the constructor, so each later start comes back at the same address. start returns only after a
 * PING was answered, and stop does nothing when no child is running.
 */
#include "tests/server/RedisServer.h"

#include "tests/support/ChildProcess.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace quorzy::backend::test {

namespace {

constexpr const char* kProgram = "/usr/bin/redis-server";

} // namespace

std::string RedisServer::missingReason() {
    if (::access(kProgram, X_OK) != 0) return "redis-server (Debian package redis-server) is not installed";
    return {};
}

RedisServer::RedisServer() : port_(testing_support::freeLoopbackPort()) { start(); }

RedisServer::~RedisServer() { stop(); }

void RedisServer::start() {
    pid_ = testing_support::spawnProcess({kProgram, "--bind", "127.0.0.1", "--port", std::to_string(port_), "--dir",
                                          dir_.path().string(), "--save", "", "--appendonly", "no"},
                                         dir_.path() / "log");
    // Up to 500 tries with 10 ms between them: about five seconds for the server to begin
    // listening.
    for (int i = 0; i < 500; ++i) {
        if (command("PING") == "PONG") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("redis-server did not answer on port " + std::to_string(port_));
}

void RedisServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Reaps the child, so the old process is gone before a new start binds the same port.
    testing_support::waitForExit(pid_);
    pid_ = 0;
}

std::string RedisServer::command(const std::string& text) const {
    redisContext* context = redisConnect("127.0.0.1", port_);
    if (!context || context->err) {
        if (context) redisFree(context);
        return {};
    }
    auto* reply = static_cast<redisReply*>(redisCommand(context, text.c_str()));
    std::string out;
    // Integer and nil replies carry no text and come back empty, just like a failed connection.
    if (reply && reply->str) out.assign(reply->str, reply->len);
    if (reply) freeReplyObject(reply);
    redisFree(context);
    return out;
}

} // namespace quorzy::backend::test
