/*
 * Runs HTTP requests without blocking, on curl's multi interface driven by epoll. send() checks
 * the request, stores a Transfer under a new id and hands its easy handle to curl; poll() then
 * feeds socket events and the due timer back to curl, and finish() turns each completed transfer
 * into its reply. The reply stays readable until release() drops the id. Throughout, a Transfer
 * has a non-null easy handle between calls exactly while it is in the multi handle and counted in
 * inFlight_. Progress depends on poll() being called repeatedly.
 */
#include "engine/backend/curl/CurlWebClient.h"

#include "engine/backend/curl/CurlUrl.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <optional>

namespace engine {

using Clock = std::chrono::steady_clock;

// The multi handle and the epoll set of the sockets curl asked us to watch.
struct CurlWebClient::Multi {
    CURLM* handle = curl_multi_init();
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    std::optional<Clock::time_point> timer; // when curl wants CURL_SOCKET_TIMEOUT

    Multi() {
        curl_multi_setopt(handle, CURLMOPT_SOCKETFUNCTION, &Multi::onSocket);
        curl_multi_setopt(handle, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(handle, CURLMOPT_TIMERFUNCTION, &Multi::onTimer);
        curl_multi_setopt(handle, CURLMOPT_TIMERDATA, this);
    }
    // curl_multi_cleanup can still call onSocket for connections it closes, so the epoll
    // descriptor has to stay open until it returns.
    ~Multi() {
        curl_multi_cleanup(handle);
        close(epoll);
    }
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        const int epoll = static_cast<Multi*>(self)->epoll;
        if (what == CURL_POLL_REMOVE) {
            epoll_ctl(epoll, EPOLL_CTL_DEL, socket, nullptr); // curl may have closed it already
            return 0;
        }
        epoll_event event{};
        event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
        event.data.fd = socket;
        // Curl reports a socket again when its interest changes, so modifying is tried first; it
        // fails for a socket not in the set, which is then added. This also covers a descriptor
        // number reused after a close.
        if (epoll_ctl(epoll, EPOLL_CTL_MOD, socket, &event) != 0) epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event);
        return 0;
    }
    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto& timer = static_cast<Multi*>(self)->timer;
        // A negative timeout means curl wants no timer. Zero gives a deadline of now, which the
        // next poll() serves. Each call replaces the previous deadline, as curl keeps a single
        // timer per multi handle.
        if (timeoutMs < 0)
            timer.reset();
        else
            timer = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }
};

// Everything one request needs for its whole life. Curl holds raw pointers to this object, its
// error buffer and its URL, so it is neither copied nor moved and lives on the heap.
struct CurlWebClient::Transfer {
    CURL* easy = nullptr;
    CurlUrl url;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    HttpReply reply;
    bool decodeImage = false;
    std::size_t maxBody = 0;
    bool overflow = false;
    std::array<char, CURL_ERROR_SIZE> errorText{};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { freeHandles(); }
    // The easy handle goes first because it still refers to the form and the header list. Nulling
    // the pointers makes a second call, such as the destructor's after finish(), do nothing.
    void freeHandles() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        easy = nullptr;
        mime = nullptr;
        headers = nullptr;
    }
    void fail(std::string error) {
        reply.outcome = RequestOutcome::ConnectionError;
        reply.error = std::move(error);
    }

    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        // The cap is checked before appending, so the body never exceeds it: with a cap of 10 and
        // 8 bytes held, 2 more fit, while 3 more set overflow and end the transfer.
        if (t.reply.body.size() + bytes > t.maxBody) {
            t.overflow = true;
            return 0; // ends the transfer with CURLE_WRITE_ERROR
        }
        t.reply.body.append(data, bytes);
        return bytes;
    }
};

namespace {

bool holdsLineBreak(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it. A NUL would cut the header short at c_str().
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

curl_mime* multipart(CURL* easy, const std::vector<FormSection>& sections) {
    curl_mime* mime = curl_mime_init(easy);
    for (const FormSection& section : sections) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, section.name.c_str());
        curl_mime_data(part, section.data.data(), section.data.size());
        if (!section.fileName.empty()) curl_mime_filename(part, section.fileName.c_str());
        if (!section.contentType.empty()) curl_mime_type(part, section.contentType.c_str());
    }
    return mime;
}

} // namespace

CurlWebClient::CurlWebClient(Settings settings) : settings_(std::move(settings)) {
    static std::once_flag once;
    // curl_global_init is meant to run once per process before other curl calls, so all clients
    // share one flag.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = std::make_unique<Multi>();
}

// The easy handles leave the multi handle before they are freed, and multi_ must still exist for
// that.
CurlWebClient::~CurlWebClient() {
    for (auto& [id, transfer] : transfers_)
        if (transfer->easy) curl_multi_remove_handle(multi_->handle, transfer->easy);
    transfers_.clear();
}

// The scheme rule is not applied here: a plain http URL to a remote host still passes its host on,
// and a URL that does not parse passes an empty one.
bool CurlWebClient::networkReachable(const std::string& url) {
    CurlUrl parsed(curl_url());
    const bool parses = parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    return settings_.reachable(parses ? hostOf(parsed.get()) : std::string());
}

WebClient::Id CurlWebClient::send(HttpRequest request) {
    const Id id = nextId_++;
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    // Stored before any check, so a refused request also has an id whose reply carries the error.
    // Its easy handle stays null, and release() then leaves inFlight_ alone.
    transfers_.emplace(id, std::move(owned));
    t.decodeImage = request.decodeImage;
    t.maxBody = settings_.maxBodyBytes;

    auto url = parseWebUrl(request.url);
    if (!url) {
        t.fail("refused: " + url.error());
        return id;
    }
    for (const auto& [name, value] : request.headers) {
        if (holdsLineBreak(name) || holdsLineBreak(value)) {
            t.fail("refused: the header " + name + " holds a line break");
            return id;
        }
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    t.url = std::move(url.value());
    t.easy = curl_easy_init();
    CURL* easy = t.easy;
    // Curl gets the very handle that was checked, not the text to parse again. It does not copy
    // it, so t.url must outlive the easy handle.
    curl_easy_setopt(easy, CURLOPT_CURLU, t.url.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The scheme rule was applied to this URL alone, so redirects are not followed. A 302
    // therefore ends as an ordinary reply with status 302.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
    if (request.method == "POST") {
        t.headers = curl_slist_append(t.headers, "Expect:"); // no 100-continue round trip
        if (!request.sections.empty()) {
            t.mime = multipart(easy, request.sections);
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, t.mime);
        } else {
            if (!request.contentType.empty())
                t.headers = curl_slist_append(t.headers, ("Content-Type: " + request.contentType).c_str());
            // The size must be set before COPYPOSTFIELDS, which uses it to decide how much to
            // copy; otherwise a body with a NUL would be cut there. Curl needs its own copy
            // because request ends with this function.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (curl_multi_add_handle(multi_->handle, easy) != CURLM_OK) {
        // Freeing the handles here resets easy to null, so release() will not subtract a request
        // that was never counted.
        t.freeHandles();
        t.fail("could not start the request");
        return id;
    }
    ++inFlight_;
    return id;
}

// An unknown or released id gets a shared error reply instead of a dangling reference. A reference
// to a real reply is valid until release() of that id.
const HttpReply& CurlWebClient::reply(Id id) const {
    static const HttpReply released{RequestOutcome::ConnectionError, 0, {}, "request released", {}};
    const auto found = transfers_.find(id);
    return found == transfers_.end() ? released : found->second->reply;
}

void CurlWebClient::release(Id id) {
    const auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    // A non-null easy handle means the request is still running, so this cancels it; a finished
    // one was already removed and counted down in finish().
    if (found->second->easy) {
        curl_multi_remove_handle(multi_->handle, found->second->easy);
        --inFlight_;
    }
    transfers_.erase(found);
}

void CurlWebClient::poll() {
    if (inFlight_ == 0) return;
    int running = 0;
    std::array<epoll_event, 64> events;
    // Timeout 0 returns at once. At most 64 events are taken per call; since the sockets are
    // level-triggered, the rest are reported again next time.
    const int ready = epoll_wait(multi_->epoll, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < ready; ++i) {
        const std::uint32_t e = events[static_cast<std::size_t>(i)].events;
        const int flags = (e & EPOLLIN ? CURL_CSELECT_IN : 0) | (e & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                          (e & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
        curl_multi_socket_action(multi_->handle, events[static_cast<std::size_t>(i)].data.fd, flags, &running);
    }
    if (multi_->timer && Clock::now() >= *multi_->timer) {
        // Cleared before the call because curl may set a new deadline through onTimer during it;
        // clearing afterwards would lose that one.
        multi_->timer.reset();
        curl_multi_socket_action(multi_->handle, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_->handle, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The result is passed by value because the message is no longer valid once finish()
        // removes the handle.
        finish(*transfer, message->data.result);
    }
}

void CurlWebClient::finish(Transfer& t, int curlCode) {
    HttpReply& reply = t.reply;
    // The status has to be read while the easy handle exists. The error text survives
    // freeHandles(), as its buffer belongs to the Transfer.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_multi_remove_handle(multi_->handle, t.easy);
    t.freeHandles();
    --inFlight_;
    // The status decides before the size: an error answer stays an error however long its body, and
    // an answer cut at the cap is handed on without the part that arrived.
    if (t.overflow) {
        reply.body.clear();
        reply.outcome = reply.status >= 400 ? RequestOutcome::ProtocolError : RequestOutcome::DataProcessingError;
        reply.error = "the reply is larger than " + std::to_string(t.maxBody) + " bytes";
    } else if (curlCode != CURLE_OK) {
        reply.body.clear();
        t.fail(t.errorText[0] ? t.errorText.data() : curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    } else if (reply.status >= 400) {
        reply.outcome = RequestOutcome::ProtocolError;
    } else if (!t.decodeImage) {
        reply.outcome = RequestOutcome::Success;
    } else if (!settings_.imageDecoder) {
        reply.outcome = RequestOutcome::DataProcessingError;
        reply.error = "no image decoder is installed";
    } else if (auto image = settings_.imageDecoder->decode(reply.body); image) {
        reply.image = std::move(image.value());
        reply.outcome = RequestOutcome::Success;
    } else {
        reply.outcome = RequestOutcome::DataProcessingError;
        reply.error = "the image does not decode: " + image.error();
    }
}

} // namespace engine
