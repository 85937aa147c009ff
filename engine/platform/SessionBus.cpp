#include "engine/platform/SessionBus.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace engine {

namespace {
// A transport no D-Bus library knows: connecting fails with an error, and nothing is launched.
constexpr const char* kNoBus = "disabled:";
} // namespace

bool sessionBusKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return std::strcmp(address, kNoBus) != 0;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void preventSessionBusAutolaunch() {
    if (!sessionBusKnown()) ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

} // namespace engine
