// Reset mail through SMTP: a minimal SMTP listener on loopback receives what the server sends.

#include "tests/server/BackendTestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorzy::backend::test {
namespace {

// Accepts one SMTP session, answers every command with success and keeps the message text.
class SmtpListener {
public:
    // The socket already listens before the thread starts, so a connection made early waits in the
    // queue until accept takes it. The zeroed port lets the system pick a free one, which
    // getsockname reads back for port().
    SmtpListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 1);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serveOne(); });
    }
    // On Linux the shutdown wakes a thread still blocked in accept, so the join can finish even if
    // no client ever connected.
    ~SmtpListener() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    // The whole conversation as received, once the session has ended.
    std::string received() {
        // The join is what lets received_ be read without a lock. It blocks until a client has
        // connected and finished, so call it only when a mail is sure to be sent.
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void serveOne() {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        // The negation is there because a plain cast to void does not silence GCC's warning about
        // an ignored write result.
        const auto say = [client](const std::string& line) { (void)!::write(client, line.data(), line.size()); };
        say("220 test\r\n");
        std::string pending;
        bool inData = false;
        char buffer[4096];
        for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;) {
            received_.append(buffer, static_cast<std::size_t>(n));
            pending.append(buffer, static_cast<std::size_t>(n));
            // A read can end in the middle of a line or hold several. Whole lines are cut from
            // pending, and a rest such as "QU" stays until "IT" and the line end arrive.
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                if (inData) {
                    // Inside the message a line with a single dot marks the end; the lines before
                    // it get no reply.
                    if (line == ".") {
                        inData = false;
                        say("250 queued\r\n");
                    }
                } else if (line.starts_with("DATA")) {
                    inData = true;
                    say("354 go on\r\n");
                } else if (line.starts_with("QUIT")) {
                    say("221 bye\r\n");
                    ::close(client);
                    return;
                } else {
                    say("250 ok\r\n");
                }
            }
        }
        ::close(client);
    }

    int fd_;
    int port_ = 0;
    std::thread thread_;
    std::string received_;
};

TEST(BackendSmtp, ResetMailGoesToTheConfiguredServer) {
    // Declared before the backend so that its port is known to the configuration and it outlives
    // the server that connects to it.
    SmtpListener smtp;
    TestBackend backend([&](Config& config) {
        config.smtpUrl = "smtp://127.0.0.1:" + std::to_string(smtp.port());
        config.mailFrom = "Quorzy <noreply@example.com>";
    });
    const TestClient client = backend.client();
    client.signUp("ann@example.com", "ann");
    ASSERT_EQ(client.post("/api/game/forget-password", nlohmann::json{{"email", "ann@example.com"}}).status, 200);
    backend.flushMail();
    const std::string conversation = smtp.received();
    // The envelope must carry the bare address, although mailFrom also has a display name.
    for (const char* part : {"MAIL FROM:<noreply@example.com>", "RCPT TO:<ann@example.com>", "To: ann@example.com",
                             "/api/game/reset-password?token="}) {
        SCOPED_TRACE(part);
        EXPECT_NE(conversation.find(part), std::string::npos) << conversation;
    }
    EXPECT_FALSE(std::filesystem::exists(backend.dataDir() / "data" / "mail")) << "no mail file when SMTP is set";
}

} // namespace
} // namespace quorzy::backend::test
