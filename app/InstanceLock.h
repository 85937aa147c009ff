#pragma once
// One running game per data folder: the lock is held for the life of the process (the system drops it when
// the process ends, however it ends), so two games never write one preferences file.
#include "engine/core/Result.h"

#include <filesystem>

namespace quorzy::app {

class InstanceLock {
public:
    // Takes the folder's lock; an error says that another game holds it, or why it could not be taken.
    static engine::Result<InstanceLock> acquire(const std::filesystem::path& dataDir);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace quorzy::app
