/*
 * Carries out a save as a chain of system calls in which the first failure stops the rest and
 * comes back as its errno text. The target is untouched until the rename.
 */
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

Status writeAll(int fd, const std::string& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        // One call may take only part of the data: 10 bytes accepted as 4 and then 6 need two
        // rounds.
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{std::strerror(errno)};
        }
        written += static_cast<std::size_t>(n);
    }
    return Ok{};
}

Status syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return Error{std::strerror(errno)};
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) return Error{std::strerror(errno)};
    return Ok{};
}

} // namespace

Status writeFileAtomically(const std::filesystem::path& target, const std::string& data) {
    const std::filesystem::path temp = target.string() + kAtomicTempInfix + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Error{std::strerror(errno)};
    Status status = writeAll(fd, data);
    // Synced before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (status && ::fsync(fd) != 0) status = Error{std::strerror(errno)};
    ::close(fd);
    if (status && std::rename(temp.c_str(), target.c_str()) != 0) status = Error{std::strerror(errno)};
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    // An error from here comes after the rename, so the new file is already in place.
    return syncDirectory(target.parent_path());
}

} // namespace engine
