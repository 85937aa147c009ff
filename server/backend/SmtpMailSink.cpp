/*
 * Delivers one mail per call through libcurl and blocks until the transfer ends or times out. The
 * whole message is built first, and curl then draws it piece by piece through readUpload. Each
 * call has a handle of its own, so calls share only the settings.
 */
#include "server/backend/SmtpMailSink.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorzy::backend {

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;

struct Upload {
    std::string text;
    std::size_t offset = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // At the end of the text this is 0, which curl takes as the end of the upload. A text of 20000
    // bytes read into buffers of 16384 gives 16384, 3616 and then 0.
    const std::size_t n = std::min(size * count, upload->text.size() - upload->offset);
    std::memcpy(buffer, upload->text.data() + upload->offset, n);
    upload->offset += n;
    return n;
}

// The address inside "Name <address>", or the whole text.
std::string bareAddress(const std::string& text) {
    // "Name <x>" has open = 5 and close = 7, so one character from position 6 is returned. Without
    // a '<' the second search starts past the end and finds nothing.
    const auto open = text.find('<');
    const auto close = text.find('>', open);
    if (open == std::string::npos || close == std::string::npos) return text;
    return text.substr(open + 1, close - open - 1);
}

} // namespace

SmtpMailSink::SmtpMailSink(Settings settings) : settings_(std::move(settings)) {
    // A local static is initialised once, however many sinks are made and from whichever thread.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

Result<Done> SmtpMailSink::send(const Mail& mail) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Error{"cannot start an SMTP transfer"};
    Upload upload{mailMessageText(settings_.from, mail)};
    // The envelope takes the bare address in angle brackets, while the message text gets the
    // sender as configured, display name included.
    const std::string from = "<" + bareAddress(settings_.from) + ">";
    const std::string to = "<" + mail.to + ">";
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(curl_slist_append(nullptr, to.c_str()),
                                                                           curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, settings_.url.c_str());
    // Without a user name no login details are handed to curl.
    if (!settings_.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
    // curl keeps only the pointer, so `upload` has to live until curl_easy_perform returns; the
    // same holds for the recipient list.
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // Keeps curl from using signals for its timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Covers the whole transfer, the connecting included.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    const CURLcode rc = curl_easy_perform(handle);
    if (rc != CURLE_OK) return Error{std::string("SMTP delivery failed: ") + curl_easy_strerror(rc)};
    return Done{};
}

} // namespace quorzy::backend
