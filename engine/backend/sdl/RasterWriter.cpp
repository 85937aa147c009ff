#include "engine/backend/sdl/RasterWriter.h"

#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace engine::sdl {

RasterWriter::~RasterWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void RasterWriter::store(std::filesystem::path svg, std::string name, int w, int h,
                         std::shared_ptr<const RasterPixels> pixels, bool opaque) {
    if (!cache_.enabled()) return;
    Job job{std::move(svg), std::move(name), w, h, std::move(pixels), opaque};
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return write(job); // no thread to spare: written now
        }
    }
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void RasterWriter::write(const Job& job) const {
    cache_.store(job.svg, job.name, job.w, job.h, job.pixels->surface(), job.opaque);
}

void RasterWriter::run() {
    // Drawing comes first: on a busy or single core the writes wait for the frame pacing's idle time.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        {
            const Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            write(job);
        } // its pixels are let go outside the lock
        lock.lock();
    }
}

} // namespace engine::sdl
