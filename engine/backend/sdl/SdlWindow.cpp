#include "engine/backend/sdl/SdlWindow.h"

#include "engine/backend/sdl/SdlCanvas.h"
#include "engine/backend/sdl/SdlEvents.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
constexpr float kFallbackDpi = 96;

Error sdlError(const std::string& what) {
    return Error{what + ": " + SDL_GetError()};
}

} // namespace

struct SdlWindow::Impl {
    explicit Impl(Log& log) : log(log) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl() {
        canvas.reset(); // its textures belong to the renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        if (img) IMG_Quit();
        if (sdl) SDL_QuitSubSystem(kSubsystems);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    sdl::EventReader::Scale scale() const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        const auto ratio = [](int out, int in) {
            return in > 0 ? static_cast<float>(out) / static_cast<float>(in) : 1;
        };
        return {ratio(ow, ww), ratio(oh, wh), static_cast<float>(ow), static_cast<float>(oh)};
    }

    Log& log;
    bool sdl = false, img = false, ttf = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::Canvas> canvas;
    sdl::EventReader events;
    RenderList last; // drawn again for a screenshot: the back buffer is undefined after presenting
};

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowConfig& config, Log& log) {
    // Touch and mouse are separate inputs for the game; neither may pose as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!config.accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // keeps GL unloaded
    auto impl = std::make_unique<Impl>(log);
    if (SDL_InitSubSystem(kSubsystems) != 0) return sdlError("SDL_Init");
    impl->sdl = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        return Error{std::string("IMG_Init: ") + IMG_GetError()};
    impl->img = true;
    if (TTF_Init() != 0) return Error{std::string("TTF_Init: ") + TTF_GetError()};
    impl->ttf = true;
    impl->window =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                         config.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return sdlError("SDL_CreateWindow");
    if (config.accelerated) {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!impl->renderer) log.line(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    }
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) return sdlError("SDL_CreateRenderer");
    impl->canvas = std::make_unique<sdl::Canvas>(impl->renderer, config.assetDir, config.cacheDir, log);
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlWindow::~SdlWindow() = default;

InputFrame SdlWindow::poll(std::optional<bool>& focus) {
    InputFrame frame;
    const sdl::EventReader::Scale scale = impl_->scale();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        impl_->events.read(event, scale, frame, focus);
    impl_->events.finish(scale, frame);
    return frame;
}

Screen SdlWindow::screen() const {
    Screen s;
    SDL_GetRendererOutputSize(impl_->renderer, &s.width, &s.height);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0))
        ddpi = kFallbackDpi;
    s.dpi = ddpi;
    return s;
}

void SdlWindow::present(const RenderList& list) {
    impl_->canvas->draw(list);
    SDL_RenderPresent(impl_->renderer);
    impl_->last = list;
}

Status SdlWindow::screenshot(const std::filesystem::path& file) {
    impl_->canvas->draw(impl_->last);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0) return sdlError("SDL_GetRendererOutputSize");
    sdl::SdlPtr<SDL_Surface> shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) return sdlError("SDL_CreateRGBSurfaceWithFormat");
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0)
        return sdlError("SDL_RenderReadPixels");
    if (IMG_SavePNG(shot.get(), file.c_str()) != 0)
        return Error{"IMG_SavePNG " + file.string() + ": " + IMG_GetError()};
    return Ok{};
}

} // namespace engine
