#include "server/backend/LogBatch.h"

#include "server/backend/Log.h"

namespace quorzy::backend {

namespace {

// A burst that fills this much is written at once rather than held in memory.
constexpr std::size_t kMaxPendingBytes = 64 * 1024;

} // namespace

void LogBatch::add(std::string_view line) {
    appendLogLine(pending_, line);
    if (pending_.size() >= kMaxPendingBytes) return flush();
    if (timerSet_) return;
    timerSet_ = true;
    timer_.expires_after(kLogBatchDelay);
    timer_.async_wait([this](boost::system::error_code) {
        timerSet_ = false;
        flush();
    });
}

void LogBatch::flush() {
    if (pending_.empty()) return;
    logLines(pending_);
    pending_.clear();
}

} // namespace quorzy::backend
