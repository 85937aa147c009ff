/*
 * Builds the mail's text with mailMessageText and writes it to a new file in folder_; a failed
 * mkdir, open or write comes back as an Error with the errno text.
 */
#include "server/backend/FileMailSink.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorzy::backend {

FileMailSink::FileMailSink(std::filesystem::path folder, std::string from)
    : folder_(std::move(folder)), from_(std::move(from)) {}

Result<Done> FileMailSink::send(const Mail& mail) {
    // EEXIST is the usual case once the folder is there. Only the last path level is created, so
    // the parent must exist.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        return Error{"cannot create mail folder " + folder_.string() + ": " + std::strerror(errno)};
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Process id and sequence_ separate mails of the same millisecond; with O_EXCL a name that
    // still clashes fails instead of overwriting a mail.
    const auto file = folder_ / (std::to_string(millis) + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(sequence_++) + ".eml");
    // Created owner-only from the start: the mail holds a live reset link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Error{"cannot create mail file " + file.string() + ": " + std::strerror(errno)};
    const std::string text = mailMessageText(from_, mail);
    std::size_t written = 0;
    // A write may take only part: after 4096 of 5000 bytes, the next pass sends the remaining 904.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return Error{"cannot write mail file " + file.string() + ": " + reason};
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return Done{};
}

} // namespace quorzy::backend
