#include "engine/backend/sdl/SdlCanvas.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

constexpr Color kMissing{1, 0, 1, 1};

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255));
}

SDL_Color sdlColor(Color c) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void modulate(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(texture, byte(c.a));
}

} // namespace

Canvas::Canvas(SDL_Renderer* renderer, const std::filesystem::path& assetDir, const std::filesystem::path& cacheDir,
               Log& log)
    : renderer_(renderer),
      sprites_(renderer, assetDir / "sprites", RasterCache(cacheDir.empty() ? cacheDir : cacheDir / "sprites"), log),
      text_(renderer, assetDir, log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND); // untextured quads blend by this mode
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool Canvas::visible(const DrawCommand& c) const {
    if (c.color.a <= 0) return false;
    const bool empty = c.w <= 0 || c.h <= 0 || c.fill <= 0;
    return !empty || c.kind == DrawCommand::Kind::Text;
}

std::size_t Canvas::firstVisible(const RenderList& list) {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) return 0;
    for (std::size_t i = list.commands.size(); i-- > 0;) {
        const DrawCommand& c = list.commands[i];
        const bool covers = c.kind == DrawCommand::Kind::Sprite && c.rotation == 0 && c.color.a >= 1 && c.x <= 0 &&
                            c.y <= 0 && c.x + c.w * clamp01(c.fill) >= static_cast<float>(ow) &&
                            c.y + c.h >= static_cast<float>(oh);
        if (covers && sprites_.get(c.asset, c.w, c.h).opaque) return i;
    }
    return 0;
}

void Canvas::draw(const RenderList& list) {
    const std::size_t first = firstVisible(list);
    if (first == 0) {
        const SDL_Color clear = sdlColor(list.clear);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(renderer_);
    }
    for (std::size_t i = first; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (!visible(c)) continue;
        switch (c.kind) {
        case DrawCommand::Kind::Sprite:
            sprite(c);
            break;
        case DrawCommand::Kind::Rect:
            quad(c, c.color);
            break;
        case DrawCommand::Kind::Text:
            text(c);
            break;
        }
    }
}

void Canvas::sprite(const DrawCommand& c) {
    const SpriteTexture sprite = sprites_.get(c.asset, c.w, c.h);
    SDL_Texture* texture = sprite.texture;
    if (!texture) return quad(c, kMissing);
    // An opaque layer drawn square and solid is copied, not blended: the software renderer's fastest path.
    const bool copies = sprite.opaque && c.color.a >= 1 && c.rotation == 0;
    SDL_SetTextureBlendMode(texture, copies ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const float u0 = clamp01(c.u0);
    const float fill = std::min(clamp01(c.fill), 1 - u0);
    // Source columns u0 .. u0 + fill, as seen on screen: flipped, they are counted from the right.
    const int sx = static_cast<int>(std::lround(static_cast<float>(tw) * u0));
    const int sw = static_cast<int>(std::lround(static_cast<float>(tw) * (u0 + fill))) - sx;
    const SDL_Rect src{c.flipX ? tw - sx - sw : sx, 0, sw, th};
    SDL_FRect dst{c.x, c.y, c.w * fill, c.h};
    // Rasterised at the size drawn (within a pixel): the software renderer copies it pixel for pixel
    // instead of scaling it, when the rect is snapped to whole pixels of the texture's own size.
    if (software_ && c.rotation == 0 && std::abs(static_cast<float>(tw) - c.w) < 1 && std::abs(static_cast<float>(th) - c.h) < 1)
        dst = {std::round(c.x), std::round(c.y), static_cast<float>(sw), static_cast<float>(th)};
    const SDL_FPoint centre{c.w / 2, c.h / 2}; // of the whole rect, also when cut
    modulate(texture, c.color);
    copy(texture, &src, dst, c.rotation, centre, c.flipX);
}

void Canvas::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, float rotation, SDL_FPoint centre,
                  bool flipX) {
    // The plain copy skips the software renderer's rotation path, which works through scratch surfaces.
    if (rotation == 0 && !flipX) {
        SDL_RenderCopyF(renderer_, texture, src, &dst);
        return;
    }
    SDL_RenderCopyExF(renderer_, texture, src, &dst, -rotation, &centre, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// A solid rect, cut by the fill and turned about the whole rect's centre like a sprite.
void Canvas::quad(const DrawCommand& c, Color color) {
    const Vec2 centre{c.x + c.w / 2, c.y + c.h / 2};
    const float left = -c.w / 2, right = left + c.w * clamp01(c.fill), top = -c.h / 2, bottom = c.h / 2;
    const Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const SDL_Color col = sdlColor(color);
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        // Counter-clockwise on a y-down screen is clockwise in these coordinates.
        const Vec2 p = centre + rotated(corners[i], -c.rotation);
        vertices[i] = {{p.x, p.y}, col, {0, 0}};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void Canvas::text(const DrawCommand& c) {
    const TextTexture t = text_.get(c.asset, c.fontSize);
    if (!t.texture) return;
    const float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
    float x = c.x;
    if (c.align == DrawCommand::Align::Center) x += (c.w - w) / 2;
    if (c.align == DrawCommand::Align::Right) x += c.w - w;
    // Whole pixels keep the glyphs crisp.
    const SDL_FRect dst{std::round(x), std::round(c.y + (c.h - h) / 2), w, h};
    const SDL_FPoint centre{c.x + c.w / 2 - dst.x, c.y + c.h / 2 - dst.y};
    modulate(t.texture, c.color);
    copy(t.texture, nullptr, dst, c.rotation, centre, false);
}

} // namespace engine::sdl
