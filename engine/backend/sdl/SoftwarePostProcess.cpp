#include "engine/backend/sdl/PixelPasses.h"
#include "engine/backend/sdl/SdlHandles.h"
#include "engine/backend/sdl/SdlPostProcess.h"

namespace engine::sdl {

namespace {

// The software renderer draws into the window's own surface. When that holds the colour in the low three
// bytes of 32-bit pixels, the passes work on it in place; otherwise the frame is read into a streaming
// texture, worked on there and copied back.
class SoftwarePostProcessor final : public PostProcessor {
public:
    explicit SoftwarePostProcessor(SDL_Renderer* renderer) : renderer_(renderer) {
        const Uint32 window = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer));
        // The passes need the colour in the low three bytes, as in these two.
        format_ = window == SDL_PIXELFORMAT_RGB888 ? window : Uint32{SDL_PIXELFORMAT_ARGB8888};
    }

    void begin(const PostEffects&) override {}

    void finish(const PostEffects& effects) override {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
        if (!inPlace(effects, w, h)) throughTexture(effects, w, h);
    }

    void skip() override { motion_.reset(); }

private:
    bool inPlace(const PostEffects& effects, int w, int h) {
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_RenderGetWindow(renderer_));
        if (!surface || surface->w != w || surface->h != h || surface->format->format != format_ ||
            SDL_RenderFlush(renderer_) != 0 || SDL_LockSurface(surface) != 0)
            return false;
        apply(effects, {static_cast<std::uint32_t*>(surface->pixels), w, h, surface->pitch / 4});
        SDL_UnlockSurface(surface);
        return true;
    }

    void throughTexture(const PostEffects& effects, int w, int h) {
        if (!frameTexture(w, h)) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(frame_.get(), nullptr, &pixels, &pitch) != 0) return;
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, format_, pixels, pitch) == 0;
        if (read) apply(effects, {static_cast<std::uint32_t*>(pixels), w, h, pitch / 4});
        SDL_UnlockTexture(frame_.get());
        if (read) SDL_RenderCopy(renderer_, frame_.get(), nullptr, nullptr);
    }

    void apply(const PostEffects& effects, PixelFrame frame) {
        if (effects.motionBlur)
            motion_.apply(frame, *effects.motionBlur);
        else
            motion_.reset();
        if (effects.bloom) bloom_.apply(frame, *effects.bloom);
    }

    bool frameTexture(int w, int h) {
        if (frame_ && w == w_ && h == h_) return true;
        frame_.reset(SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!frame_) return false;
        SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
        w_ = w, h_ = h;
        return true;
    }

    SDL_Renderer* renderer_;
    Uint32 format_;
    SdlPtr<SDL_Texture> frame_;
    int w_ = 0, h_ = 0;
    MotionBlurPass motion_;
    BloomPass bloom_;
};

} // namespace

std::unique_ptr<PostProcessor> makeSoftwarePostProcessor(SDL_Renderer* renderer) {
    return std::make_unique<SoftwarePostProcessor>(renderer);
}

} // namespace engine::sdl
