// Hostile clients against the real binary: each attack gets its refusal, everybody else is still served
// during and after it, and the server's memory stays bounded whatever the attacker sends.

#include "tests/server/BackendTestServer.h"
#include "tests/server/RawConnection.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace quorzy::backend::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// 209,715,200 bytes. A server that held the whole 300 MB body, or four inflated 60 MB bodies at
// once, would go past it.
constexpr std::int64_t kMemoryCap = 200LL * 1024 * 1024;
constexpr const char* kBoard = "/api/get_highest_score_quorzy_users/100";

// `size` bytes of '[' as one gzip stream: about a thousandth of the size on the wire.
std::string gzipOfBrackets(std::size_t size) {
    // Zeroing the struct leaves the allocator members null, which tells zlib to use its own
    // default allocation functions.
    z_stream stream{};
    // 15 is the largest window, 32 KB, and adding 16 makes zlib write a gzip header and trailer in
    // place of its own format.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string block(1 << 20, '[');
    std::string out;
    char buffer[1 << 16];
    // Feeds the input in 1 MiB blocks, so the full size never sits in memory here. For 60,000,000
    // bytes that is 57 full blocks and a last one of 231,168 bytes.
    for (std::size_t fed = 0; fed < size; fed += block.size()) {
        // zlib declares the input pointer without const but does not write through it, so the same
        // block can be fed again each time.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        stream.avail_in = static_cast<uInt>(std::min(block.size(), size - fed));
        // Only the last block may carry Z_FINISH, which writes out what is pending and the gzip
        // trailer. Without it the stream would be cut short.
        const int flush = fed + block.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means that more output may be waiting, so deflate runs again
        // until it leaves some room; by then the block has been consumed.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Content-Length gives the compressed size, which is small and true. The server can find out that
// the body is too large only while inflating it.
int postGzip(int port, const std::string& compressed) {
    RawConnection connection(port);
    connection.send("POST /api/game/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    "Content-Encoding: gzip\r\nContent-Length: " +
                    std::to_string(compressed.size()) + "\r\n\r\n");
    connection.send(compressed);
    return statusOf(connection.readReply(5000));
}

int postChunked(int port, std::size_t totalBytes) {
    RawConnection connection(port);
    // The chunk size is written in hexadecimal: 4000 is 16,384 bytes, the same as 0x4000. The two
    // must change together or the framing breaks. No zero-length end chunk is ever produced, so
    // the refusal has to come from the bytes counted so far.
    const std::string chunk = "4000\r\n" + std::string(0x4000, '[') + "\r\n";
    return connection.sendUntilAnswered(
        "POST /api/game/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n",
        [&] { return chunk; }, totalBytes);
}

// Runs `attack` on `copies` connections at once; the common status, or -1 when they differ.
int atOnce(int copies, const std::function<int()>& attack) {
    // `copies` must be at least 1, since front() on an empty vector is undefined.
    std::vector<std::future<int>> runs;
    // std::launch::async gives each copy its own thread. Under the default policy the calls could
    // be deferred until get() and run one after another.
    for (int i = 0; i < copies; ++i) runs.push_back(std::async(std::launch::async, attack));
    int status = runs.front().get();
    for (std::size_t i = 1; i < runs.size(); ++i)
        if (runs[i].get() != status) status = -1;
    return status;
}

// `run` returns the status the client saw. -1 stands for a failed check inside the attack and
// matches no expected status.
struct Attack {
    std::string name;
    // Runs the attack; `othersServed` asks for a board read of an ordinary client while it lasts.
    std::function<int(int port, const std::function<void()>& othersServed)> run;
    int status; // 0: the server closes the connection without a reply
};

std::vector<Attack> attacks() {
    // Compressed once for both gzip attacks. The lambdas capture it by value because they run
    // after this function has returned; the inner lambda may use a reference, as atOnce waits for
    // every copy.
    const std::string bomb = gzipOfBrackets(60'000'000);
    return {
        {"a 60 KB gzip body that inflates to 60 MB", [bomb](int port, auto&) { return postGzip(port, bomb); }, 413},
        {"four such bodies at once",
         [bomb](int port, auto&) { return atOnce(4, [&] { return postGzip(port, bomb); }); }, 413},
        {"a 300 MB chunked body", [](int port, auto&) { return postChunked(port, 300'000'000); }, 413},
        {"a 200 KB chunked login", [](int port, auto&) { return postChunked(port, 200'000); }, 413},
        {"a 110 MB header block",
         [](int port, auto&) {
             RawConnection connection(port);
             // Each line is 1,012 bytes, so reaching 110 MB takes over 100,000 of them. The blank
             // line that ends a header block is never sent, so the server has to refuse before the
             // request is complete.
             const std::string field = "X-Filler: " + std::string(1000, 'a') + "\r\n";
             return connection.sendUntilAnswered(
                 "GET /health HTTP/1.1\r\nHost: x\r\n", [&] { return field; }, 110'000'000);
         },
         431},
        {"200 clients sending a header byte every 200 ms",
         [](int port, const std::function<void()>& othersServed) {
             // All 200 connections stay open together, held by pointer so that the vector can grow
             // without moving them.
             std::vector<std::unique_ptr<RawConnection>> slow;
             for (int i = 0; i < 200; ++i) slow.push_back(std::make_unique<RawConnection>(port));
             const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
             // The server's whole-request deadline is 1 s here; the requests would take 7 s.
             for (std::size_t byte = 0; byte < request.size(); ++byte) {
                 // One byte per connection and round. The request has 33 bytes, which makes 33
                 // rounds, each with a board read by an ordinary client in between.
                 for (auto& connection : slow) connection->send(request.substr(byte, 1));
                 othersServed();
                 std::this_thread::sleep_for(200ms);
             }
             // A single connection still open is enough to fail the attack, so the deadline has to
             // hold for each of them.
             for (auto& connection : slow)
                 if (!connection->closedByServer(100)) return -1;
             return 0;
         },
         0},
        {"2,700 ranges of the Quorzy board",
         [](int port, auto&) {
             // Each "0-" would be the whole board again: 8 KB asking for 2,700 copies.
             std::string ranges = "bytes=0-";
             for (int i = 1; i < 2700; ++i) ranges += ",0-";
             httplib::Client client("127.0.0.1", port);
             const auto ranged = client.Get(kBoard, {{"Range", ranges}});
             const auto whole = client.Get(kBoard);
             // The Range header must have no effect: the same body as a plain read, status 200 and
             // not 206, and the JSON content type and not a multipart one.
             const bool plain = ranged && whole && ranged->body == whole->body &&
                                ranged->get_header_value("Content-Type") == "application/json";
             return plain ? ranged->status : -1;
         },
         200},
    };
}

// Every attack gets a new process and data directory, so the peak memory read at the end belongs
// to that attack alone.
TEST(BackendHostile, AttacksAreRefusedWhileOthersAreServedInBoundedMemory) {
    for (const Attack& attack : attacks()) {
        SCOPED_TRACE(attack.name);
        TempDir dir;
        std::vector<std::string> args = kCheapHashing;
        args.insert(args.end(), {"--io-timeout-seconds", "1"});
        BackendProcess backend(dir.path() / "data", args);
        const std::string token = backend.client().signUp("ann@example.com", "ann");
        ASSERT_EQ(
            backend.client().post("/api/update_highest_score_quorzy", json{{"highest_score_quorzy", 40}}, token).status,
            200);
        // A plain int is enough because othersServed runs only on this thread. An attack that
        // called it from several threads would need an atomic counter.
        int othersRefused = 0;
        const auto othersServed = [&] {
            if (backend.client().get(kBoard).status != 200) ++othersRefused;
        };

        EXPECT_EQ(attack.run(backend.port(), othersServed), attack.status);
        othersServed();
        EXPECT_EQ(othersRefused, 0);
        // The session from before the attack must still hold, so an attack that cost the server
        // its sessions would show here.
        EXPECT_EQ(backend.client().get("/api/game/auth", token).status, 200);
        EXPECT_LE(backend.peakMemoryBytes(), kMemoryCap);
    }
}

TEST(BackendHostile, TerminateEndsTheServerWhateverSlowClientsDo) {
    TempDir dir;
    BackendProcess backend(dir.path() / "data", kCheapHashing);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        // Each request stops in the middle of a header name, so the server is left waiting for the
        // rest on all 50 connections.
        slow.push_back(std::make_unique<RawConnection>(backend.port()));
        slow.back()->send("GET /health HTTP/1.1\r\nHo");
    }
    ASSERT_EQ(backend.client().get("/health").status, 200);
    // signalAndWait blocks until the process ends, so it runs on another thread and the wait here
    // can have a limit.
    auto exited = std::async(std::launch::async, [&] { return backend.signalAndWait(SIGTERM); });
    // A hang guard, not a measure: a server held by its clients would never end at all.
    ASSERT_EQ(exited.wait_for(30s), std::future_status::ready);
    // 0 is an ordinary exit; death by the signal itself would come back as a negative number.
    EXPECT_EQ(exited.get(), 0);
}

} // namespace
} // namespace quorzy::backend::test
