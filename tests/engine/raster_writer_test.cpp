// Rasters handed to the writer are all on disk once it is gone, and load back as they were handed over.
#include "engine/backend/sdl/RasterWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace {

using engine::sdl::RasterCache;
using engine::sdl::RasterPixels;
using engine::sdl::RasterWriter;
using engine::sdl::SdlPtr;

// Raster i is i by i pixels with every byte equal to i, so its size and its first byte both tell
// which one was loaded, and even numbers are marked opaque.
TEST(RasterWriter, EveryQueuedRasterIsWrittenBeforeTheWriterIsGone) {
    const auto dir = std::filesystem::temp_directory_path() / ("quorzy-writer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto svg = dir / "shape.svg";
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    const RasterCache cache(dir / "cache");
    constexpr int kRasters = 8;
    {
        // The writer's destructor, at the end of this scope, has to finish the queue; the loads
        // below run straight after it and wait for nothing.
        RasterWriter writer(cache);
        for (int i = 1; i <= kRasters; ++i) {
            SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, i, i, 32, SDL_PIXELFORMAT_ARGB8888));
            std::memset(s->pixels, i, static_cast<std::size_t>(s->pitch * s->h));
            // The surface moves into the shared pixels and the test keeps no reference, so the
            // writer's share must keep them alive until they are written.
            writer.store(svg, "shape", i, i, std::make_shared<const RasterPixels>(RasterPixels{std::move(s), nullptr}),
                         i % 2 == 0);
        }
    }
    for (int i = 1; i <= kRasters; ++i) {
        SCOPED_TRACE(i);
        const auto loaded = cache.load(svg, "shape", i, i);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(i % 2 == 0, loaded->opaque);
        EXPECT_EQ(i, static_cast<const Uint8*>(loaded->surface->pixels)[0]);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
