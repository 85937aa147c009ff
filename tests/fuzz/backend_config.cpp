// The backend's config file: any bytes as the file given with --config.
#include "server/backend/Config.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An in-memory file keeps the disk out of every run.
    static const int fd = memfd_create("quorzy-backend.conf", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    auto invocation = quorzy::backend::parseInvocation({"serve", "--data-dir", "data", "--config", path});
    if (invocation) (void)quorzy::backend::validateForServing(invocation->config);
    return 0;
}
