#include "engine/backend/sdl/SdlCanvas.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace engine::sdl {

namespace {

constexpr Color kMissing{1, 0, 1, 1};

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255)); }

SDL_Color sdlColor(Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

Tint tintOf(Color c) {
    const SDL_Color b = sdlColor(c);
    return {b.r, b.g, b.b, b.a};
}

// A label holds at most this many code points on screen; longer text is cut with an ellipsis before
// it is rasterised, so no texture grows past what the renderer can hold.
constexpr std::size_t kMaxLabelCodePoints = 300;
// A fitted label is never drawn smaller than this (it is clipped to its rect instead).
constexpr int kMinFitSize = 8;
constexpr float kFitMargin = 0.06f; // of the rect's width, each side
// An input field rasterises this many code points each side of the caret at most.
constexpr std::size_t kFieldWindow = 120;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset `count` code points after `from` (or before it, with a negative count), clamped.
std::size_t stepCodePoints(const std::string& s, std::size_t from, long count) {
    for (; count > 0 && from < s.size(); --count) do
            ++from;
        while (from < s.size() && continuationByte(s[from]));
    for (; count < 0 && from > 0; ++count) do
            --from;
        while (from > 0 && continuationByte(s[from]));
    return from;
}

std::string shortened(const std::string& text) {
    const std::size_t cut = stepCodePoints(text, 0, static_cast<long>(kMaxLabelCodePoints));
    return cut < text.size() ? text.substr(0, cut) + "\u2026" : text;
}

void modulate(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(texture, byte(c.a));
}

} // namespace

class Canvas::Clip {
public:
    Clip(SDL_Renderer* renderer, const DrawCommand& c, const SDL_FRect* inner = nullptr) : renderer_(renderer) {
        float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
        const auto cut = [&](float x, float y, float w, float h) {
            x0 = std::max(x0, x), y0 = std::max(y0, y), x1 = std::min(x1, x + w), y1 = std::min(y1, y + h);
        };
        if (c.clipW >= 0) cut(c.clipX, c.clipY, c.clipW, c.clipH);
        if (inner) cut(inner->x, inner->y, inner->w, inner->h);
        if (x0 <= -1e9f && x1 >= 1e9f) return;
        const SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                         std::max(0, static_cast<int>(std::ceil(x1 - std::floor(x0)))),
                         std::max(0, static_cast<int>(std::ceil(y1 - std::floor(y0))))};
        SDL_RenderSetClipRect(renderer_, &r);
        on_ = true;
    }
    ~Clip() {
        if (on_) SDL_RenderSetClipRect(renderer_, nullptr);
    }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

private:
    SDL_Renderer* renderer_;
    bool on_ = false;
};

Canvas::Canvas(SDL_Renderer* renderer, const std::filesystem::path& assetDir, const std::filesystem::path& cacheDir,
               Log& log)
    : renderer_(renderer),
      sprites_(renderer, assetDir / "sprites", RasterCache(cacheDir.empty() ? cacheDir : cacheDir / "sprites"), log),
      text_(renderer, assetDir, log) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND); // untextured quads blend by this mode
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    post_ = software_ ? makeSoftwarePostProcessor(renderer_) : makeAcceleratedPostProcessor(renderer_, log);
}

bool Canvas::visible(const DrawCommand& c) const {
    if (c.color.a <= 0) return false;
    const bool empty = c.w <= 0 || c.h <= 0 || c.fill <= 0;
    return !empty || c.kind == DrawCommand::Kind::Text;
}

std::optional<std::size_t> Canvas::firstVisible(const RenderList& list) {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) return std::nullopt;
    for (std::size_t i = list.commands.size(); i-- > 0;) {
        const DrawCommand& c = list.commands[i];
        const bool covers = c.kind == DrawCommand::Kind::Sprite && c.rotation == 0 && c.color.a >= 1 && c.x <= 0 &&
                            c.y <= 0 && c.x + c.w * clamp01(c.fill) >= static_cast<float>(ow) &&
                            c.y + c.h >= static_cast<float>(oh);
        if (const SpriteRaster* raster = covers ? rasterFor(c) : nullptr; raster && raster->opaque) return i;
        if (stripsCover(list, i, ow, oh)) return i;
    }
    return std::nullopt;
}

// A scrolling layer is drawn as pieces side by side. Copied unscaled, each piece paints exactly its
// whole-pixel rect, so full-height pieces that leave no column out cover every pixel.
bool Canvas::stripsCover(const RenderList& list, std::size_t from, int ow, int oh) {
    std::vector<std::pair<float, float>> spans;
    for (std::size_t i = from; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (!software_ || c.kind != DrawCommand::Kind::Sprite || c.rotation != 0 || c.color.a < 1 || c.clipW >= 0 ||
            !visible(c))
            break;
        const SpriteRaster* raster = rasterFor(c);
        if (!raster || !raster->opaque) break;
        const Placement at = placement(c, *raster);
        if (!at.snapped || at.dst.y > 0 || at.dst.y + at.dst.h < static_cast<float>(oh)) break;
        spans.emplace_back(at.dst.x, at.dst.x + at.dst.w);
    }
    std::sort(spans.begin(), spans.end());
    float covered = 0;
    for (const auto& [left, right] : spans) {
        if (left > covered) return false;
        covered = std::max(covered, right);
    }
    return covered >= static_cast<float>(ow);
}

void Canvas::draw(const RenderList& list) {
    window_ = software_ ? windowPixels() : std::nullopt;
    const std::optional<std::size_t> covering = firstVisible(list);
    const std::size_t first = covering.value_or(0);
    const std::size_t world = std::min(list.worldCommands, list.commands.size());
    // A UI layer that hides the whole world hides its effects too.
    const bool effects = list.effects.any() && first < world;
    if (effects)
        post_->begin(list.effects);
    else
        post_->skip();
    if (!covering) {
        const SDL_Color clear = sdlColor(list.clear);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(renderer_);
    }
    const std::size_t under = window_ ? coverUnder(list, first, world) : first;
    drawCommands(list, first, under, &cover_);
    drawCommands(list, under, world);
    if (effects) post_->finish(list.effects);
    drawCommands(list, std::max(first, world), list.commands.size());
}

void Canvas::drawCommands(const RenderList& list, std::size_t from, std::size_t to, const RowCover* under) {
    for (std::size_t i = from; i < to; ++i) {
        const DrawCommand& c = list.commands[i];
        if (!visible(c)) continue;
        switch (c.kind) {
        case DrawCommand::Kind::Sprite: {
            const Clip clip(renderer_, c);
            sprite(c, under);
            break;
        }
        case DrawCommand::Kind::Rect: {
            const Clip clip(renderer_, c);
            quad(c, c.color);
            break;
        }
        case DrawCommand::Kind::Text: text(c); break;
        }
    }
}

// The software renderer draws sprites turned by a half turn or mirrored from rasters turned so once.
SpriteTurn Canvas::turnOf(const DrawCommand& c) const {
    if (!software_) return SpriteTurn::None;
    if (c.rotation == 0) return c.flipX ? SpriteTurn::Mirror : SpriteTurn::None;
    // A sprite cut short turns about the centre of its whole rect: left to the renderer.
    const bool whole = c.u0 <= 0 && c.fill >= 1;
    if (whole && std::fmod(std::abs(c.rotation), 360.0f) == 180)
        return c.flipX ? SpriteTurn::UpsideDown : SpriteTurn::HalfTurn;
    return SpriteTurn::None;
}

SpriteRaster* Canvas::rasterFor(const DrawCommand& c) { return sprites_.get(c.asset, c.w, c.h, turnOf(c)); }

// A turned raster is already as it is shown.
Canvas::Pose Canvas::poseOf(const DrawCommand& c) const {
    return turnOf(c) == SpriteTurn::None ? Pose{c.rotation, c.flipX} : Pose{0, false};
}

Canvas::Placement Canvas::placement(const DrawCommand& c, const SpriteRaster& raster) const {
    const Pose pose = poseOf(c);
    const int tw = raster.width, th = raster.height;
    const float u0 = clamp01(c.u0);
    const float fill = std::min(clamp01(c.fill), 1 - u0);
    // Source columns u0 .. u0 + fill, as seen on screen: flipped, they are counted from the right.
    const int sx = static_cast<int>(std::lround(static_cast<float>(tw) * u0));
    const int sw = static_cast<int>(std::lround(static_cast<float>(tw) * (u0 + fill))) - sx;
    const SDL_Rect src{pose.flipX ? tw - sx - sw : sx, 0, sw, th};
    // Rasterised at the size drawn (within a pixel): the software renderer copies it pixel for pixel
    // instead of scaling it, when the rect is snapped to whole pixels of the texture's own size.
    if (software_ && pose.rotation == 0 && std::abs(static_cast<float>(tw) - c.w) < 1 &&
        std::abs(static_cast<float>(th) - c.h) < 1)
        return {src, {std::round(c.x), std::round(c.y), static_cast<float>(sw), static_cast<float>(th)}, true};
    return {src, {c.x, c.y, c.w * fill, c.h}, false};
}

// Drawn by the CPU when it lands on whole pixels of the window, uncut by a clip rect, and is untinted or
// has an alpha for its tint to scale.
std::optional<Canvas::CpuDraw> Canvas::onCpu(const DrawCommand& c, const SpriteRaster& raster,
                                             const Placement& at) const {
    const Tint tint = tintOf(c.color);
    if (!window_ || !raster.runs || c.clipW >= 0 || !at.snapped || !(tint.none() || raster.runs->translucent()))
        return std::nullopt;
    return CpuDraw{&*raster.runs, static_cast<int>(at.dst.x), static_cast<int>(at.dst.y),
                   at.src.x,      at.src.x + at.src.w,        tint};
}

std::optional<Canvas::CpuDraw> Canvas::onCpu(const DrawCommand& c) {
    if (!window_ || c.kind != DrawCommand::Kind::Sprite || !visible(c)) return std::nullopt;
    const SpriteRaster* raster = rasterFor(c);
    return raster ? onCpu(c, *raster, placement(c, *raster)) : std::nullopt;
}

void Canvas::sprite(const DrawCommand& c, const RowCover* under) {
    SpriteRaster* raster = rasterFor(c);
    if (!raster) return quad(c, kMissing);
    const Placement at = placement(c, *raster);
    if (const std::optional<CpuDraw> cpu = onCpu(c, *raster, at)) {
        SDL_RenderFlush(renderer_); // what the renderer has queued lies under this sprite
        cpu->runs->draw(*window_, cpu->x, cpu->y, cpu->from, cpu->to, cpu->tint, under);
        return;
    }
    SDL_Texture* texture = sprites_.texture(*raster);
    if (!texture) return quad(c, kMissing);
    const Pose pose = poseOf(c);
    // An opaque layer drawn square and solid is copied, not blended: the software renderer's fastest path.
    const bool copies = raster->opaque && c.color.a >= 1 && pose.rotation == 0;
    SDL_SetTextureBlendMode(texture, copies ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_FPoint centre{c.w / 2, c.h / 2}; // of the whole rect, also when cut
    modulate(texture, c.color);
    copy(texture, &at.src, at.dst, pose.rotation, centre, pose.flipX);
}

// The opaque layers the CPU copies first lie under everything; what the world's later opaque copies paint
// over is left out of them. Returns where those layers end.
std::size_t Canvas::coverUnder(const RenderList& list, std::size_t first, std::size_t world) {
    std::size_t under = first;
    for (; under < world; ++under) {
        const std::optional<CpuDraw> cpu = onCpu(list.commands[under]);
        if (!cpu || cpu->runs->translucent() || !cpu->tint.none()) break;
    }
    if (under == first) return first;
    cover_.reset(window_->height);
    for (std::size_t i = under; i < world; ++i)
        if (const std::optional<CpuDraw> cpu = onCpu(list.commands[i]); cpu && cpu->tint.none())
            cpu->runs->addOpaque(cover_, *window_, cpu->x, cpu->y, cpu->from, cpu->to);
    cover_.finish();
    return under;
}

// The window's own pixels, which the software renderer draws into, when the CPU can draw there too.
std::optional<PixelFrame> Canvas::windowPixels() const {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
    int w = 0, h = 0;
    if (!surface || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || surface->w != w || surface->h != h ||
        SDL_MUSTLOCK(surface) || !colourInLowBytes(surface->format->format))
        return std::nullopt;
    return PixelFrame{static_cast<std::uint32_t*>(surface->pixels), w, h, surface->pitch / 4};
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
    if (c.caret >= 0) return fieldText(c);
    const std::string label = shortened(c.asset);
    TextTexture t = text_.get(label, c.fontSize);
    if (!t.texture) return;
    if (c.shrinkToFit && c.w > 0 && c.h > 0 &&
        (static_cast<float>(t.w) > c.w || static_cast<float>(t.h) > c.h * 1.25f)) {
        // A shrunk label keeps a margin, so it does not touch the edges of its button.
        const float room = c.w * (1 - 2 * kFitMargin);
        const float ratio = std::min(room / static_cast<float>(t.w), c.h * 1.25f / static_cast<float>(t.h));
        const int size = std::max(kMinFitSize, static_cast<int>(static_cast<float>(c.fontSize) * ratio));
        if (const TextTexture fitted = text_.get(label, size); fitted.texture) t = fitted;
    }
    const SDL_FRect box{c.x, c.y, c.w, c.h};
    const Clip clip(renderer_, c, c.shrinkToFit && c.rotation == 0 ? &box : nullptr);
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

// An input field's line: left-aligned, scrolled sideways so the caret stays inside the rect.
void Canvas::fieldText(const DrawCommand& c) {
    const std::size_t caret = std::min(static_cast<std::size_t>(c.caret), c.asset.size());
    const std::size_t from = stepCodePoints(c.asset, caret, -static_cast<long>(kFieldWindow));
    const std::size_t to = stepCodePoints(c.asset, caret, static_cast<long>(kFieldWindow));
    const std::string shown = c.asset.substr(from, to - from);
    const float caretX = static_cast<float>(text_.measure(c.asset.substr(from, caret - from), c.fontSize));
    const float caretW = std::max(2.0f, static_cast<float>(c.fontSize) / 14);
    const float scroll = std::max(0.0f, caretX + caretW - c.w);
    const SDL_FRect box{c.x, c.y, c.w, c.h};
    const Clip clip(renderer_, c, &box);
    if (const TextTexture t = text_.get(shown, c.fontSize); t.texture) {
        const float h = static_cast<float>(t.h);
        const SDL_FRect dst{std::round(c.x - scroll), std::round(c.y + (c.h - h) / 2), static_cast<float>(t.w), h};
        modulate(t.texture, c.color);
        SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
    }
    DrawCommand bar = c;
    bar.x = std::round(c.x + caretX - scroll);
    bar.y = c.y + c.h * 0.18f;
    bar.w = caretW;
    bar.h = c.h * 0.64f;
    bar.fill = 1;
    bar.rotation = 0;
    quad(bar, c.color);
}

} // namespace engine::sdl
