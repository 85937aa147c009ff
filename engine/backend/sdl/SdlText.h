#pragma once
// Text textures: white DejaVu Sans glyphs with a dark outline (so colour modulation tints the letters and
// the outline stays dark), kept for the most recently drawn strings only, so a changing counter does not
// pile up textures.
#include "engine/backend/sdl/SdlHandles.h"

#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

namespace engine {
class Log;
}

namespace engine::sdl {

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};

class TextCache {
public:
    static constexpr std::size_t kCapacity = 256;

    // Fonts come from assetDir/fonts, else from the system's DejaVu folder.
    TextCache(SDL_Renderer* renderer, const std::filesystem::path& assetDir, Log& log);

    // The texture for `text` at `size` pixels; an empty texture when it cannot be drawn.
    TextTexture get(const std::string& text, int size);
    // The width in pixels `text` takes at `size`, outline included; 0 when it cannot be measured.
    int measure(const std::string& text, int size);

private:
    struct Fonts {
        SdlPtr<TTF_Font> fill, outline;
        int outlineWidth = 1;
    };
    struct Entry {
        std::string key;
        SdlPtr<SDL_Texture> texture;
        int w, h;
    };

    Fonts* fonts(int size);
    SdlPtr<SDL_Texture> render(const std::string& text, Fonts& fonts);

    SDL_Renderer* renderer_;
    Log& log_;
    std::filesystem::path fontDir_;
    bool fontFailed_ = false;
    std::map<int, Fonts> fonts_;
    std::list<Entry> recent_; // most recently drawn first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

} // namespace engine::sdl
