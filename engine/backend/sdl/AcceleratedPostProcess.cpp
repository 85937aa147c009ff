#include "engine/backend/sdl/SdlHandles.h"
#include "engine/backend/sdl/SdlPostProcess.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

constexpr int kBloomScale = 4; // the glow is worked out at a quarter of the size each way
constexpr int kBlurTaps = 5;   // shifted copies a blur pass sums, each way

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// The world is drawn into a texture; motion blur lays it over the trail texture with the new frame's
// weight as alpha; bloom takes what lies above the threshold at a quarter size (the threshold subtracted
// by a blend mode), blurs it with shifted additive copies (which also apply its gain) and adds it over
// the frame.
class AcceleratedPostProcessor final : public PostProcessor {
public:
    AcceleratedPostProcessor(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {
        // dst - src on the colour, the alpha kept; one operation for both, as the GL renderer requires. (The
        // renderers compute dst - src for REV_SUBTRACT, whatever SDL 2's header comments say.)
        subtract_ =
            SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT,
                                       SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT);
    }

    void begin(const PostEffects&) override {
        drawing_ = targets() && SDL_SetRenderTarget(renderer_, world_.get()) == 0;
        if (!drawing_) fail("render targets are not available");
    }

    void finish(const PostEffects& effects) override {
        if (!drawing_) return;
        drawing_ = false;
        SDL_Texture* image = world_.get();
        if (effects.motionBlur) {
            blendIntoTrail(*effects.motionBlur);
            image = trail_.get();
        } else {
            trailed_ = false;
        }
        SDL_Texture* glow = effects.bloom && !bloomFailed_ ? bloom(image, *effects.bloom) : nullptr;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(image, 255);
        SDL_RenderCopy(renderer_, image, nullptr, nullptr);
        if (glow) {
            SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_ADD);
            SDL_SetTextureColorMod(glow, 255, 255, 255);
            SDL_RenderCopy(renderer_, glow, nullptr, nullptr);
        }
    }

    void skip() override { trailed_ = false; }

private:
    SdlPtr<SDL_Texture> target(int w, int h) {
        SdlPtr<SDL_Texture> t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (t) SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
        return t;
    }

    // The textures at the output's size, made again when it changes.
    bool targets() {
        if (failed_) return false;
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        if (world_ && w == w_ && h == h_) return true;
        w_ = w, h_ = h;
        trailed_ = false;
        const int qw = std::max(1, w / kBloomScale), qh = std::max(1, h / kBloomScale);
        world_ = target(w, h);
        trail_ = target(w, h);
        small_ = target(qw, qh);
        blurA_ = target(qw, qh);
        blurB_ = target(qw, qh);
        if (world_ && trail_ && small_ && blurA_ && blurB_) return true;
        world_.reset();
        return false;
    }

    void fail(const char* why) {
        if (failed_) return;
        failed_ = true;
        log_.line(std::string("post effects are off: ") + why + " (" + SDL_GetError() + ")");
    }

    void clearTarget(SDL_Texture* texture) {
        SDL_SetRenderTarget(renderer_, texture);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }

    // trail = frame * (1 - persistence) + trail * persistence; the first frame of a trail is copied.
    void blendIntoTrail(const MotionBlurSettings& settings) {
        SDL_SetRenderTarget(renderer_, trail_.get());
        SDL_SetTextureBlendMode(world_.get(), trailed_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(world_.get(), trailed_ ? byte(1 - settings.persistence) : 255);
        SDL_RenderCopy(renderer_, world_.get(), nullptr, nullptr);
        SDL_SetTextureAlphaMod(world_.get(), 255);
        trailed_ = true;
    }

    // Sums kBlurTaps copies of `from` into `to`, shifted across `reach` pixels along (dx, dy), times
    // `gain` (at most kBlurTaps).
    void blurPass(SDL_Texture* from, SDL_Texture* to, float reach, float dx, float dy, float gain) {
        clearTarget(to);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_ADD);
        const Uint8 share = byte(gain / kBlurTaps);
        SDL_SetTextureColorMod(from, share, share, share);
        const auto qw = static_cast<float>(w_ / kBloomScale), qh = static_cast<float>(h_ / kBloomScale);
        for (int i = 0; i < kBlurTaps; ++i) {
            const float shift = reach * (2 * static_cast<float>(i) / (kBlurTaps - 1) - 1);
            const SDL_FRect dst{shift * dx, shift * dy, std::max(1.0f, qw), std::max(1.0f, qh)};
            SDL_RenderCopyF(renderer_, from, nullptr, &dst);
        }
        SDL_SetTextureColorMod(from, 255, 255, 255);
    }

    SDL_Texture* bloom(SDL_Texture* image, const BloomSettings& settings) {
        // Downscaled with linear filtering, then the threshold taken off every channel (clamped at 0).
        SDL_SetRenderTarget(renderer_, small_.get());
        SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, image, nullptr, nullptr);
        if (SDL_SetRenderDrawBlendMode(renderer_, subtract_) != 0) {
            bloomFailed_ = true;
            log_.line(std::string("bloom is off: the renderer cannot subtract (") + SDL_GetError() + ")");
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            return nullptr;
        }
        const Uint8 t = byte(settings.threshold);
        SDL_SetRenderDrawColor(renderer_, t, t, t, 255);
        SDL_RenderFillRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND); // the canvas's quads blend by this mode

        // What is left spans 0 .. 1 - threshold: stretched to the full range and times the intensity by
        // the blur's weights, split between its two passes.
        const float gain = settings.intensity / std::max(0.01f, 1 - settings.threshold);
        const float across = std::clamp(gain, 0.0f, static_cast<float>(kBlurTaps));
        const float down = across > 0 ? std::min(gain / across, static_cast<float>(kBlurTaps)) : 0;
        const float reach = settings.radius * static_cast<float>(h_ / kBloomScale);
        blurPass(small_.get(), blurA_.get(), reach, 1, 0, across);
        blurPass(blurA_.get(), blurB_.get(), reach, 0, 1, down);
        return blurB_.get();
    }

    SDL_Renderer* renderer_;
    Log& log_;
    SDL_BlendMode subtract_;
    SdlPtr<SDL_Texture> world_, trail_, small_, blurA_, blurB_;
    int w_ = 0, h_ = 0;
    bool drawing_ = false;
    bool trailed_ = false; // the trail holds earlier frames at this size
    bool failed_ = false, bloomFailed_ = false;
};

} // namespace

std::unique_ptr<PostProcessor> makeAcceleratedPostProcessor(SDL_Renderer* renderer, Log& log) {
    return std::make_unique<AcceleratedPostProcessor>(renderer, log);
}

} // namespace engine::sdl
