#pragma once
// A real HTTP server on 127.0.0.1 (a free port) that records every request it gets and answers with
// canned replies: one for all paths, or one per exact path.
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

struct SeenRequest {
    std::string method;
    std::string target; // the path as sent, with its query
    httplib::Headers headers;
    std::string body;
    std::vector<httplib::MultipartFormData> sections; // a multipart body, parsed

    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string("<none>") : found->second;
    }
};

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0; // how long the server takes before it answers
};

class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `suffix`.
    std::string url(const std::string& suffix = "") const;

    void reply(CannedReply canned);
    // A path with its query ("/a?b=1") answers only that query; a path alone answers any.
    void replyAt(const std::string& path, CannedReply canned);
    std::vector<SeenRequest> seen() const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> seen_;
    CannedReply default_;
    std::map<std::string, CannedReply> byPath_;
};

// A loopback port that refuses connections (nothing listens on it).
int refusingPort();

// A loopback socket that takes connections but never answers; closed when the object goes.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace net_test
