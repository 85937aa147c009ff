#pragma once
// Writes rasters into the disk cache on a thread of its own at the lowest priority, so a start with an
// empty cache shows its frames without waiting for the disk. Every write queued is done before the writer
// is destroyed. The pixels it is given may still be drawn from: both only read them.
#include "engine/backend/sdl/RasterCache.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine::sdl {

// A raster's pixels: the surface that owns them and, when they were rearranged in place into another
// format, a surface of that format borrowing them.
struct RasterPixels {
    SdlPtr<SDL_Surface> owner;
    SdlPtr<SDL_Surface> view; // after the owner, so it is freed first
    SDL_Surface& surface() const { return view ? *view : *owner; }
};

class RasterWriter {
public:
    explicit RasterWriter(RasterCache cache) : cache_(std::move(cache)) {}
    ~RasterWriter();
    RasterWriter(const RasterWriter&) = delete;
    RasterWriter& operator=(const RasterWriter&) = delete;

    void store(std::filesystem::path svg, std::string name, int w, int h, std::shared_ptr<const RasterPixels> pixels,
               bool opaque);

private:
    struct Job {
        std::filesystem::path svg;
        std::string name;
        int w, h;
        std::shared_ptr<const RasterPixels> pixels;
        bool opaque;
    };
    void write(const Job& job) const;
    void run();

    RasterCache cache_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_; // started with the first write
};

} // namespace engine::sdl
