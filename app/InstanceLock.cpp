/*
 * Takes an exclusive lock on a file in the data folder and keeps its descriptor open for the life
 * of the object, since closing it releases the lock. The file stays on disk afterwards: the lock,
 * not the file's existence, marks a running game.
 */
#include "app/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorzy::app {

engine::Result<InstanceLock> InstanceLock::acquire(const std::filesystem::path& dataDir) {
    std::error_code error;
    // The error code keeps this from throwing; if the folder is still missing, the open below
    // fails and reports it.
    std::filesystem::create_directories(dataDir, error);
    const std::filesystem::path file = dataDir / "quorzy.lock";
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor, and with it
    // the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return engine::Error{"cannot open " + file.string() + ": " + std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return engine::Error{"another Quorzy Mellox is already running with the data folder " + dataDir.string() +
                                 "; close it first (or give this one another --data-dir)"};
        return engine::Error{"cannot lock " + file.string() + ": " + std::strerror(why)};
    }
    return InstanceLock(fd);
}

// The source gives up its descriptor, or its destructor would close it and release the lock.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace quorzy::app
