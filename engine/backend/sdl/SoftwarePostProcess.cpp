#include "engine/backend/sdl/PixelPasses.h"
#include "engine/backend/sdl/SdlHandles.h"
#include "engine/backend/sdl/SdlPostProcess.h"

namespace engine::sdl {

namespace {

// The frame is read into a streaming texture, whose pixels the software renderer keeps in memory, worked
// on there and copied back: in the window's own format both copies are plain row copies.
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
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0 || !frameTexture(w, h)) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(frame_.get(), nullptr, &pixels, &pitch) != 0) return;
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, format_, pixels, pitch) == 0;
        if (read) {
            const PixelFrame frame{static_cast<std::uint32_t*>(pixels), w, h, pitch / 4};
            if (effects.motionBlur)
                motion_.apply(frame, *effects.motionBlur);
            else
                motion_.reset();
            if (effects.bloom) bloom_.apply(frame, *effects.bloom);
        }
        SDL_UnlockTexture(frame_.get());
        if (read) SDL_RenderCopy(renderer_, frame_.get(), nullptr, nullptr);
    }

    void skip() override { motion_.reset(); }

private:
    bool frameTexture(int w, int h) {
        if (frame_ && w == w_ && h == h_) return true;
        frame_.reset(SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!frame_) return false;
        SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
        w_ = w, h_ = h;
        motion_.reset();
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
