// Sprites the CPU draws into the window's pixels come out as the software renderer's own blits would make
// them, wherever they are placed and however they are cut, and turned rasters are what the renderer's
// own turns and flips show.
#include "engine/backend/sdl/RunRaster.h"
#include "engine/backend/sdl/SdlHandles.h"
#include "engine/backend/sdl/SpriteTurn.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using engine::sdl::PixelFrame;
using engine::sdl::RowCover;
using engine::sdl::RunRaster;
using engine::sdl::SdlPtr;
using engine::sdl::SpriteTurn;
using engine::sdl::Tint;
using engine::sdl::turnInPlace;

// The pitch is in bytes, so the row is found on a byte pointer before the cast to pixels.
std::uint32_t& at(SDL_Surface& s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s.pixels) + y * s.pitch)[x];
}

// A sprite with every kind of stretch: clear and opaque ones long and short, and edges of every alpha.
SdlPtr<SDL_Surface> sprite(bool alpha) {
    SdlPtr<SDL_Surface> s(
        SDL_CreateRGBSurfaceWithFormat(0, 41, 9, 32, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888));
    // A fixed seed, so each call with the same flag gives the same sprite. Alpha is drawn even for
    // the opaque one, which keeps the colours alike in both.
    std::mt19937 random(5);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t colour = random() & 0xFFFFFFu;
            // The pattern moves 3 columns left with each row and wraps at 41, so stretches also
            // meet the raster's edges: in row 1 the clear stretch begins at column 38. Bands 0 to
            // 11 are clear, 12 to 13 and 20 to 31 opaque, 17 a single clear pixel, and the rest
            // keep their random alpha.
            const int band = (x + 3 * y) % 41;
            std::uint32_t a = static_cast<std::uint32_t>(random() % 256);
            if (band < 12)
                a = 0;
            else if (band < 14 || (band >= 20 && band < 32))
                a = 255;
            else if (band == 17)
                a = 0;
            at(*s, x, y) = alpha ? (a << 24) | colour : 0xFF000000u | colour;
        }
    return s;
}

// Columns run from `from` up to but not including `to`, and column `from` is the one that lands on
// x. With {-2, 1, 9, 30}, column 9 falls at -2 and column 11 is the first in view.
struct Placement {
    int x, y, from, to;
};

TEST(RunRaster, DrawsWhatTheRenderersBlitDraws) {
    const Placement cases[] = {
        {5, 4, 0, 41},   // inside
        {-13, 2, 0, 41}, // off the left
        {20, -5, 0, 41}, // off the top, and the right
        {3, 18, 0, 41},  // off the bottom
        {-2, 1, 9, 30},  // columns cut out, and off the left
        {30, 3, 6, 19},  // columns cut out, off the right
        {-60, 0, 0, 41}, // wholly outside
        {2, 2, 30, 10},  // no columns
        {0, 0, -4, 50},  // columns past the raster's own
    };
    const struct {
        bool alpha;
        Tint tint;
    } looks[] = {{true, {}},
                 {false, {}},
                 {true, {255, 255, 255, 204}},
                 {true, {200, 120, 255, 255}},
                 {true, {90, 200, 30, 217}}};
    for (const auto& [alpha, tint] : looks)
        for (const Placement& p : cases) {
            SCOPED_TRACE(testing::Message() << (alpha ? "translucent" : "opaque") << " tinted " << int(tint.r) << ","
                                            << int(tint.g) << "," << int(tint.b) << "," << int(tint.a) << " at " << p.x
                                            << "," << p.y << " columns " << p.from << ".." << p.to);
            const SdlPtr<SDL_Surface> source = sprite(alpha);
            // The frame is an inner part of a wider, taller buffer, which must stay as it was around it.
            constexpr int kW = 36, kH = 20, kStride = 44, kTop = 3, kLeft = 4;
            // Both buffers start as the same noise, so a pixel written outside the frame, or one
            // wrongly skipped inside it, shows up as a difference.
            std::mt19937 random(9);
            std::vector<std::uint32_t> ours(static_cast<std::size_t>(kStride) * (kH + 2 * kTop));
            for (std::uint32_t& px : ours) px = random();
            std::vector<std::uint32_t> theirs = ours;
            // The frame's top left pixel: 3 * 44 + 4 = 136 pixels into the buffer.
            const std::ptrdiff_t origin = kTop * kStride + kLeft;

            const RunRaster runs(static_cast<const std::uint32_t*>(source->pixels), source->w, source->h,
                                 source->pitch / 4, alpha);
            runs.draw(PixelFrame{ours.data() + origin, kW, kH, kStride}, p.x, p.y, p.from, p.to, tint);

            // This surface borrows the memory of `theirs`, so the blit writes straight into the
            // buffer compared below, with the same stride given in bytes.
            SdlPtr<SDL_Surface> frame(SDL_CreateRGBSurfaceWithFormatFrom(theirs.data() + origin, kW, kH, 32,
                                                                         kStride * 4, SDL_PIXELFORMAT_RGB888));
            SDL_SetSurfaceBlendMode(source.get(), alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetSurfaceColorMod(source.get(), tint.r, tint.g, tint.b);
            SDL_SetSurfaceAlphaMod(source.get(), tint.a);
            // Clamped here because SDL would shift the destination to the right for a negative
            // source column. Columns -4 to 50 become 0 to 41 with column 0 still at x, which is
            // what draw has to match.
            const int from = std::max(p.from, 0), to = std::min(p.to, source->w);
            // With no columns to show nothing is blitted, and draw must leave its noise untouched
            // as well.
            if (from < to) {
                SDL_Rect src{from, 0, to - from, source->h}, dst{p.x, p.y, 0, 0};
                ASSERT_EQ(0, SDL_BlitSurface(source.get(), &src, frame.get(), &dst));
            }
            // The high byte is padding in the window's pixels: only the colour must agree inside the frame.
            for (std::size_t i = 0; i < ours.size(); ++i) {
                // Turns a buffer index into frame coordinates: index 136 is row 0, column 0, and
                // the border around the frame gets negative values or values past its size.
                const auto row = static_cast<int>(i) / kStride - kTop, column = static_cast<int>(i) % kStride - kLeft;
                const bool inside = row >= 0 && row < kH && column >= 0 && column < kW;
                const std::uint32_t mask = inside ? 0xFFFFFFu : 0xFFFFFFFFu;
                ASSERT_EQ(theirs[i] & mask, ours[i] & mask) << "at column " << column << ", row " << row;
            }
        }
}

// Draws the same scene twice, once with the whole ground and once with the ground left out under
// the pieces' opaque pixels. When the pieces are painted on top, both must end up the same.
TEST(RunRaster, ALayerUnderOpaqueCopiesLeavesOutOnlyWhatTheyPaint) {
    const SdlPtr<SDL_Surface> ground = sprite(false), piece = sprite(true);
    const RunRaster under(static_cast<const std::uint32_t*>(ground->pixels), ground->w, ground->h, ground->pitch / 4,
                          false);
    const RunRaster over(static_cast<const std::uint32_t*>(piece->pixels), piece->w, piece->h, piece->pitch / 4, true);
    const Placement pieces[] = {{-9, 1, 0, 41}, {12, 3, 5, 33}, {20, -4, 0, 41}, {-60, 0, 0, 41}};
    constexpr int kW = 36, kH = 8;
    std::mt19937 random(3);
    std::vector<std::uint32_t> plain(static_cast<std::size_t>(kW) * kH);
    for (std::uint32_t& px : plain) px = random();
    std::vector<std::uint32_t> covered = plain;
    const PixelFrame a{plain.data(), kW, kH, kW}, b{covered.data(), kW, kH, kW};

    // The ground is 41 by 9 and starts at x = -2, so it fills the whole 36 by 8 frame, and any
    // noise left in the other frame was left out on purpose.
    under.draw(a, -2, 0, 0, 41);
    RowCover cover;
    // The cover is used in a fixed order: reset for the frame's rows, add each piece at the place
    // it will be drawn, finish, and only then draw the layer beneath.
    cover.reset(kH);
    for (const Placement& p : pieces) over.addOpaque(cover, b, p.x, p.y, p.from, p.to);
    cover.finish();
    under.draw(b, -2, 0, 0, 41, {}, &cover);
    // Checked before the pieces go on, while the skipped pixels still hold noise; without it, a
    // cover that left nothing out would pass the final comparison too.
    EXPECT_NE(plain, covered) << "nothing was left out";

    // Both frames get the pieces in the same order, since translucent edges that overlap depend on
    // it.
    for (const Placement& p : pieces) {
        over.draw(a, p.x, p.y, p.from, p.to);
        over.draw(b, p.x, p.y, p.from, p.to);
    }
    // All 32 bits are compared, because the same code drew both frames.
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], covered[i]) << "at pixel " << i;
}

TEST(SpriteTurn, TurnsAsTheRenderersOwnTurnsAndFlips) {
    // A half turn combined with a horizontal flip amounts to a vertical flip. The top left pixel
    // of the 7 by 4 raster goes to (6, 0) for Mirror, (6, 3) for HalfTurn and (0, 3) for
    // UpsideDown.
    const struct {
        SpriteTurn turn;
        double angle;
        SDL_RendererFlip flip;
    } cases[] = {{SpriteTurn::None, 0, SDL_FLIP_NONE},
                 {SpriteTurn::Mirror, 0, SDL_FLIP_HORIZONTAL},
                 {SpriteTurn::HalfTurn, 180, SDL_FLIP_NONE},
                 {SpriteTurn::UpsideDown, 180, SDL_FLIP_HORIZONTAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.turn));
        SdlPtr<SDL_Surface> pixels(SDL_CreateRGBSurfaceWithFormat(0, 7, 4, 32, SDL_PIXELFORMAT_ARGB8888));
        // Each pixel's colour spells its own position, so (6, 3) holds 0x36 and a misplaced pixel
        // tells where it came from.
        for (int y = 0; y < pixels->h; ++y)
            for (int x = 0; x < pixels->w; ++x)
                at(*pixels, x, y) = 0xFF000000u | static_cast<std::uint32_t>(y * 16 + x);

        SdlPtr<SDL_Surface> shown(SDL_CreateRGBSurfaceWithFormat(0, 7, 4, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(shown.get());
        ASSERT_NE(nullptr, renderer);
        // The texture takes its copy before turnInPlace changes the raster; made any later, it
        // would be turned twice.
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, pixels.get());
        // Nearest sampling without blending copies pixels exactly, so the results can be compared
        // for equality.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect all{0, 0, 7, 4};
        // A null centre turns about the middle of the rectangle, so a half turn lands exactly on
        // the same 7 by 4 area.
        SDL_RenderCopyEx(renderer, texture, nullptr, &all, c.angle, nullptr, c.flip);
        // The renderer may hold back its drawing commands; presenting makes sure they have reached
        // `shown` before it is read.
        SDL_RenderPresent(renderer);

        ASSERT_TRUE(turnInPlace(*pixels, c.turn));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(at(*shown, x, y), at(*pixels, x, y)) << x << "," << y;
        // The texture goes before its renderer, and the renderer before the surface it draws into,
        // which is freed at the end of the round.
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
    }
}

} // namespace
