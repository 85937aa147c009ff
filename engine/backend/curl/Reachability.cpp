/*
 * Judges from this machine's interface list alone whether a request could leave it; nothing is
 * sent, so true does not mean the host answers.
 */
#include "engine/backend/curl/CurlWebClient.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {

bool anyInterfaceOnline() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool online = false;
    for (const ifaddrs* i = list; i && !online; i = i->ifa_next) {
        const bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
        // ifa_addr is null for an interface without an address, so it is tested before its family
        // is read.
        const bool addressed = i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        online = up && addressed;
    }
    freeifaddrs(list);
    return online;
}

} // namespace

bool hostReachable(const std::string& host) { return isLoopbackHost(host) || anyInterfaceOnline(); }

} // namespace engine
