#pragma once
// Draws a RenderList with an SDL renderer: sprites from SVG, solid rects and outlined text, the world
// through the list's post effects.
#include "engine/backend/sdl/SdlPostProcess.h"
#include "engine/backend/sdl/SdlSprites.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/render/Render.h"

#include <filesystem>
#include <optional>

namespace engine::sdl {

class Canvas {
public:
    Canvas(SDL_Renderer* renderer, const std::filesystem::path& assetDir, const std::filesystem::path& cacheDir,
           Log& log);

    // Clears to the list's colour and draws its commands in order; the caller presents. What a later
    // opaque command covers over the whole output is neither cleared nor drawn.
    void draw(const RenderList& list);

private:
    // Where drawing starts: the last command that paints every pixel opaquely, alone or with the
    // opaque pieces right after it; none: from the first, over a clear.
    std::optional<std::size_t> firstVisible(const RenderList& list);
    bool stripsCover(const RenderList& list, std::size_t from, int ow, int oh);
    // The source columns of a sprite and where they land; snapped: whole pixels, copied unscaled.
    struct Placement {
        SDL_Rect src;
        SDL_FRect dst;
        bool snapped;
    };
    Placement placement(const DrawCommand& c, const SpriteRaster& raster) const;
    // The turn and flip left for the renderer to do.
    struct Pose {
        float rotation;
        bool flipX;
    };
    Pose poseOf(const DrawCommand& c) const;
    SpriteTurn turnOf(const DrawCommand& c) const;
    SpriteRaster* rasterFor(const DrawCommand& c);
    std::optional<PixelFrame> windowPixels() const;
    bool visible(const DrawCommand& c) const;
    void drawCommands(const RenderList& list, std::size_t from, std::size_t to, const RowCover* under = nullptr);
    void sprite(const DrawCommand& c, const RowCover* under);
    // A sprite the CPU draws: its runs, where and which columns, and its tint.
    struct CpuDraw {
        const RunRaster* runs;
        int x, y, from, to;
        Tint tint;
    };
    std::optional<CpuDraw> onCpu(const DrawCommand& c, const SpriteRaster& raster, const Placement& at) const;
    std::optional<CpuDraw> onCpu(const DrawCommand& c); // finds the raster and placement itself
    std::size_t coverUnder(const RenderList& list, std::size_t first, std::size_t world);
    void quad(const DrawCommand& c, Color color);
    void text(const DrawCommand& c);
    void fieldText(const DrawCommand& c);
    // Limits drawing to the command's clip rect, cut further to `inner` when given; off again at scope end.
    class Clip;
    void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, float rotation, SDL_FPoint centre,
              bool flipX);

    SDL_Renderer* renderer_;
    bool software_ = false;
    SpriteCache sprites_;
    TextCache text_;
    std::unique_ptr<PostProcessor> post_;
    std::optional<PixelFrame> window_; // during a draw: where the CPU draws sprites, when it can
    RowCover cover_;                   // during a draw: what the world's opaque copies paint
};

} // namespace engine::sdl
