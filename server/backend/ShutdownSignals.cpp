/*
 * Keeps SIGINT and SIGTERM blocked and collects them with sigwait on a watcher thread. Both steps
 * use the same set, because sigwait needs its signals blocked.
 */
#include "server/backend/ShutdownSignals.h"

#include "server/backend/Log.h"

#include <csignal>
#include <cstring>

namespace quorzy::backend {

namespace {

sigset_t shutdownSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

ShutdownSignals::ShutdownSignals() {
    const sigset_t set = shutdownSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    // Wakes the watcher when the server ended for another reason than a signal.
    if (watcher_.joinable()) {
        // Must be set before the signal is sent: the woken watcher checks it to tell this wake-up
        // from a real stop request, and would otherwise call onSignal.
        closing_ = true;
        pthread_kill(watcher_.native_handle(), SIGTERM);
        watcher_.join();
    }
}

void ShutdownSignals::watch(std::function<void()> onSignal) {
    watcher_ = std::thread([this, onSignal = std::move(onSignal)] {
        const sigset_t set = shutdownSet();
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || closing_) return;
        logLine(std::string("received ") + strsignal(signal) + ", finishing requests in flight");
        onSignal();
    });
}

} // namespace quorzy::backend
