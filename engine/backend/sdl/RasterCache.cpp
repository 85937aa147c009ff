#include "engine/backend/sdl/RasterCache.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace engine::sdl {

namespace {
constexpr char kMagic[4] = {'Q', 'R', 'C', '1'};

struct Header {
    char magic[4];
    std::int32_t width;
    std::int32_t height;
};
} // namespace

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

SdlPtr<SDL_Surface> RasterCache::load(const std::filesystem::path& svg, const std::string& name, int w, int h) const {
    if (folder_.empty()) return nullptr;
    const std::filesystem::path file = entry(svg, name, w, h);
    std::ifstream in(file, std::ios::binary);
    Header header{};
    if (file.empty() || !in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.width <= 0 || header.height <= 0 ||
        header.width > 8192 || header.height > 8192)
        return nullptr;
    SdlPtr<SDL_Surface> surface(
        SDL_CreateRGBSurfaceWithFormat(0, header.width, header.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    const auto rowBytes = static_cast<std::size_t>(header.width) * 4;
    for (int y = 0; y < header.height; ++y) {
        char* row = static_cast<char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        if (!in.read(row, static_cast<std::streamsize>(rowBytes))) return nullptr;
    }
    return surface;
}

void RasterCache::store(const std::filesystem::path& svg, const std::string& name, int w, int h,
                        SDL_Surface& surface) const {
    if (folder_.empty()) return;
    const std::filesystem::path file = entry(svg, name, w, h);
    if (file.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return;
    SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return;
    // Written aside and renamed, so a reader never sees half an entry.
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.width = rgba->w;
        header.height = rgba->h;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
        for (int y = 0; y < rgba->h; ++y)
            out.write(static_cast<const char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                      static_cast<std::streamsize>(rowBytes));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, error);
            return;
        }
    }
    std::filesystem::rename(temp, file, error);
    if (error) std::filesystem::remove(temp, error);
}

} // namespace engine::sdl
