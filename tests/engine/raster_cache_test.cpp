// Rasters kept on disk come back as they were made ready for the window; anything damaged or out of date
// is a miss, never a wrong picture.
#include "engine/backend/sdl/RasterCache.h"
#include "tests/engine/SamePixels.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::testing_window::samePixels;

using engine::sdl::RasterCache;
using engine::sdl::SdlPtr;

// A folder of its own under the system's temporary folder, with one drawing in it.
struct Scratch {
    // The process id keeps test processes running at once out of each other's folders. The body
    // runs after the members are initialised, so svg already holds its path here.
    Scratch() : dir(std::filesystem::temp_directory_path() / ("quorzy-raster-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='2'/>";
    }
    // Tests in one process share the same path, so removing the folder is what gives the next
    // Scratch an empty cache.
    ~Scratch() { std::filesystem::remove_all(dir); }
    // Must stay the first member: svg and cache are initialised from it, in order of declaration.
    std::filesystem::path dir;
    std::filesystem::path svg = dir / "shape.svg";
    RasterCache cache{dir / "cache"};
};

// Three by two pixels, each different, in `format`.
SdlPtr<SDL_Surface> pattern(Uint32 format) {
    SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, format));
    // The factor runs from 1 at the top left to 6 at the bottom right, and the product wraps at 32
    // bits: pixel (1, 0) is 0x00804020 and pixel (2, 1) is 0x0180C060. Rows are stepped by pitch,
    // which counts bytes.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                0x80402010u * static_cast<Uint32>(1 + x + 3 * y);
    return s;
}

TEST(RasterCache, AStoredRasterLoadsBackWithItsPixelsFormatAndOpacity) {
    const struct {
        const char* name;
        Uint32 format;
        bool opaque;
    } cases[] = {{"an opaque one in the window's format", SDL_PIXELFORMAT_RGB888, true},
                 {"a translucent one", SDL_PIXELFORMAT_ARGB8888, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const SdlPtr<SDL_Surface> stored = pattern(c.format);
        // Opacity is handed over beside the pixels and must come back with them; the size is part
        // of what identifies the entry.
        s.cache.store(s.svg, "shapes/shape", 3, 2, *stored, c.opaque);
        const auto loaded = s.cache.load(s.svg, "shapes/shape", 3, 2);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(c.format, loaded->surface->format->format);
        EXPECT_EQ(c.opaque, loaded->opaque);
        ASSERT_EQ(3, loaded->surface->w);
        ASSERT_EQ(2, loaded->surface->h);
        EXPECT_TRUE(samePixels(*stored, *loaded->surface));
        EXPECT_FALSE(s.cache.load(s.svg, "shapes/shape", 4, 2)) << "another size is another entry";
    }
}

TEST(RasterCache, ACutShortEntryOrAnEditedDrawingIsAMiss) {
    Scratch s;
    const SdlPtr<SDL_Surface> stored = pattern(SDL_PIXELFORMAT_ARGB8888);
    s.cache.store(s.svg, "shape", 3, 2, *stored, false);
    // One byte less is enough to make an entry unusable. Walking the folder spares the test from
    // knowing how the cache names its files.
    for (const auto& entry : std::filesystem::directory_iterator(s.dir / "cache"))
        std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) - 1);
    EXPECT_FALSE(s.cache.load(s.svg, "shape", 3, 2));

    // Stored anew and seen to load, so that the miss below can only come from the edit.
    s.cache.store(s.svg, "shape", 3, 2, *stored, false);
    ASSERT_TRUE(s.cache.load(s.svg, "shape", 3, 2));
    // An XML comment leaves the picture as it was, yet the entry must still miss: it is the file
    // that counts, not what it draws.
    std::ofstream(s.svg, std::ios::app) << "<!-- edited -->";
    EXPECT_FALSE(s.cache.load(s.svg, "shape", 3, 2));
}

} // namespace
