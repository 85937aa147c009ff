/*
 * Keeps four-byte-per-pixel surfaces as raw files, a fixed header followed by tightly packed rows.
 * Both load and store get the file's path from the same helper, which reads the SVG's size and
 * change time on each call, so the SVG must still exist even for a hit. Loading checks the header
 * before it allocates a surface, then fills that surface row by row or in one read. Storing writes
 * the same layout to a temporary file in the cache folder and gives it the final name last.
 */
#include "engine/backend/sdl/RasterCache.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace engine::sdl {

namespace {
constexpr char kMagic[4] = {'Q', 'R', 'C', '2'};
// Bounds what a header can make load allocate: 8192 x 8192 x 4 bytes is 256 MiB.
constexpr std::int32_t kLargest = 8192;

// Written and read as raw memory, so field order, sizes and byte order are the file format. A
// change here needs a new magic, or older entries would be misread.
struct Header {
    char magic[4];
    std::int32_t width;
    std::int32_t height;
    std::uint32_t format; // an SDL pixel format of four bytes a pixel
    std::uint32_t opaque;
};

// Pixel bytes alone, without the padding that a surface's pitch may add.
std::size_t rowBytes(const SDL_Surface& surface) { return static_cast<std::size_t>(surface.w) * 4; }
} // namespace

// For example, "ui/star" at 64 by 32 from a 900-byte SVG gives "ui_star-64x32-900-", then the
// change time's tick count and ".rgba". An SVG that can't be queried gives an empty path, which
// both callers test for.
std::filesystem::path RasterCache::entry(const std::filesystem::path& svg, const std::string& name, int w,
                                         int h) const {
    std::error_code error;
    const auto size = std::filesystem::file_size(svg, error);
    if (error) return {};
    const auto changed = std::filesystem::last_write_time(svg, error).time_since_epoch().count();
    if (error) return {};
    std::string flat = name;
    for (char& c : flat)
        if (c == '/') c = '_';
    return folder_ / (flat + "-" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(size) + "-" +
                      std::to_string(changed) + ".rgba");
}

// The w and h only select the entry; the surface takes its size from the header, which may differ.
std::optional<CachedRaster> RasterCache::load(const std::filesystem::path& svg, const std::string& name, int w,
                                              int h) const {
    if (folder_.empty()) return std::nullopt;
    const std::filesystem::path file = entry(svg, name, w, h);
    std::ifstream in(file, std::ios::binary);
    Header header{};
    if (file.empty() || !in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.width <= 0 || header.height <= 0 ||
        header.width > kLargest || header.height > kLargest || SDL_BYTESPERPIXEL(header.format) != 4)
        return std::nullopt;
    SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, header.width, header.height, 32, header.format));
    if (!surface) return std::nullopt;
    char* pixels = static_cast<char*>(surface->pixels);
    const std::size_t row = rowBytes(*surface);
    if (static_cast<std::size_t>(surface->pitch) == row) {
        if (!in.read(pixels, static_cast<std::streamsize>(row * static_cast<std::size_t>(surface->h))))
            return std::nullopt;
    } else {
        for (int y = 0; y < surface->h; ++y)
            if (!in.read(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch, static_cast<std::streamsize>(row)))
                return std::nullopt;
    }
    return CachedRaster{std::move(surface), header.opaque != 0};
}

void RasterCache::store(const std::filesystem::path& svg, const std::string& name, int w, int h, SDL_Surface& surface,
                        bool opaque) const {
    if (folder_.empty() || surface.format->BytesPerPixel != 4) return;
    const std::filesystem::path file = entry(svg, name, w, h);
    if (file.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return;
    // Written aside and renamed, so a reader never sees half an entry.
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        // The surface's own size, not the requested one that names the entry.
        header.width = surface.w;
        header.height = surface.h;
        header.format = surface.format->format;
        header.opaque = opaque ? 1 : 0;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        const std::size_t row = rowBytes(surface);
        const auto* pixels = static_cast<const char*>(surface.pixels);
        if (static_cast<std::size_t>(surface.pitch) == row) // one write, not one a row
            out.write(pixels, static_cast<std::streamsize>(row * static_cast<std::size_t>(surface.h)));
        else
            for (int y = 0; y < surface.h; ++y)
                out.write(pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch, static_cast<std::streamsize>(row));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, error);
            return;
        }
    }
    // Both names are in one folder, so this replaces an existing entry without copying.
    std::filesystem::rename(temp, file, error);
    if (error) std::filesystem::remove(temp, error);
}

} // namespace engine::sdl
