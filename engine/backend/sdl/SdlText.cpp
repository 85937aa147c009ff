/*
 * Turns strings into outlined textures and keeps them in a least-recently-used list, with a map
 * from key to list node for lookup. A miss in `get` opens the fonts for that size if needed,
 * renders the string and puts it at the front. The cache owns the textures, so a returned pointer
 * holds only until its entry is evicted. `measure` shares the fonts but renders nothing.
 */
#include "engine/backend/sdl/SdlText.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <string_view>

namespace engine::sdl {

namespace {

// Used when the asset folder brings no fonts/ of its own (a build tree; the installed game brings them).
constexpr std::string_view kSystemFontDir = QUORZY_SYSTEM_FONT_DIR;
constexpr int kBoldFrom = 28; // large titles read better bold
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kOutline{18, 12, 30, 190};

} // namespace

TextCache::TextCache(SDL_Renderer* renderer, const std::filesystem::path& assetDir, Log& log)
    : renderer_(renderer), log_(log) {
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    fontDir_ = std::filesystem::is_directory(assetDir / "fonts", error) ? assetDir / "fonts"
                                                                        : std::filesystem::path(kSystemFontDir);
}

TextTexture TextCache::get(const std::string& text, int size) {
    if (text.empty()) return {};
    size = std::clamp(size, 4, 512);
    // The size ends at the first colon, so text with digits or colons cannot collide: size 12 with
    // "3:4" gives "12:3:4".
    std::string key = std::to_string(size) + ':' + text;
    if (auto found = index_.find(key); found != index_.end()) {
        // Splicing relinks the node without moving it, so the iterator held in `index_` stays
        // valid.
        recent_.splice(recent_.begin(), recent_, found->second);
        return {found->second->texture.get(), found->second->w, found->second->h};
    }
    Fonts* f = fonts(size);
    if (!f) return {};
    SdlPtr<SDL_Texture> texture = render(text, *f);
    if (!texture) return {};
    int w = 0, h = 0;
    SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h);
    recent_.push_front({key, std::move(texture), w, h});
    index_.emplace(std::move(key), recent_.begin());
    // The index entry goes first, because its key is read from the node that is then destroyed.
    if (recent_.size() > kCapacity) {
        index_.erase(recent_.back().key);
        recent_.pop_back();
    }
    return {recent_.front().texture.get(), w, h};
}

int TextCache::measure(const std::string& text, int size) {
    if (text.empty()) return 0;
    size = std::clamp(size, 4, 512);
    Fonts* f = fonts(size);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f->fill.get(), text.c_str(), &w, &h) != 0) return 0;
    return w + 2 * f->outlineWidth;
}

TextCache::Fonts* TextCache::fonts(int size) {
    if (auto found = fonts_.find(size); found != fonts_.end()) return &found->second;
    // One failure stops further sizes from being opened, so it is logged once; sizes already open
    // still work.
    if (fontFailed_) return nullptr;
    const std::string file = (fontDir_ / (size >= kBoldFrom ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf")).string();
    // The outline is a setting of the font handle, so fill and outline each need their own. Its
    // width is 1 below size 28, and 2 at 28.
    Fonts f{SdlPtr<TTF_Font>(TTF_OpenFont(file.c_str(), size)), SdlPtr<TTF_Font>(TTF_OpenFont(file.c_str(), size)),
            std::max(1, size / 14)};
    if (!f.fill || !f.outline) {
        log_.line("font '" + file + "' could not be opened: " + TTF_GetError());
        fontFailed_ = true;
        return nullptr;
    }
    TTF_SetFontOutline(f.outline.get(), f.outlineWidth);
    // Map nodes do not move, so this pointer survives later insertions.
    return &fonts_.emplace(size, std::move(f)).first->second;
}

SdlPtr<SDL_Texture> TextCache::render(const std::string& text, Fonts& fonts) {
    SdlPtr<SDL_Surface> fill(TTF_RenderUTF8_Blended(fonts.fill.get(), text.c_str(), kWhite));
    SdlPtr<SDL_Surface> outline(TTF_RenderUTF8_Blended(fonts.outline.get(), text.c_str(), kOutline));
    if (!fill || !outline) return nullptr;
    // The outline surface is the larger one; the letters sit inside it, inset by the outline width.
    SDL_SetSurfaceBlendMode(fill.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{fonts.outlineWidth, fonts.outlineWidth, fill->w, fill->h};
    if (SDL_BlitSurface(fill.get(), nullptr, outline.get(), &at) != 0) return nullptr;
    SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer_, outline.get()));
    if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

} // namespace engine::sdl
