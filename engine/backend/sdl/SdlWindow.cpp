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

// A GL driver that rasterises on the CPU, as Mesa does without a GPU: slower than SDL's own software path.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
    const std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return false; // Direct3D, Metal, Vulkan: a real device
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* raw = getString ? getString(kGlRenderer) : nullptr;
    if (!raw) return true;
    const std::string driver = reinterpret_cast<const char*>(raw);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "lavapipe"})
        if (driver.find(soft) != std::string::npos) return true;
    return false;
}

SDL_Renderer* acceleratedRenderer(SDL_Window* window, const WindowConfig& config, Log& log) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        log.line(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        return nullptr;
    }
    if (!config.accelerated && drawsInSoftware(renderer)) {
        log.line("the GPU driver draws in software; drawing with SDL's software renderer instead");
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return renderer;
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
    bool shown = false; // `last` is on screen: the same list again needs no drawing
};

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowConfig& config, Log& log) {
    // Touch and mouse are separate inputs for the game; neither may pose as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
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
    if (config.accelerated.value_or(true)) impl->renderer = acceleratedRenderer(impl->window, config, log);
    if (!impl->renderer) {
        // The window's own surface, not a GL texture standing in for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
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
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) impl_->shown = false; // exposed, resized, restored: draw afresh
        impl_->events.read(event, scale, frame, focus);
    }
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

bool SdlWindow::accelerated() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(impl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

void SdlWindow::present(const RenderList& list) {
    // A still screen (a menu, a pause) is drawn once, not every frame.
    if (impl_->shown && list == impl_->last) return;
    impl_->canvas->draw(list);
    SDL_RenderPresent(impl_->renderer);
    impl_->last = list;
    impl_->shown = true;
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

void SdlWindow::openLink(const std::string& url, Log& log) {
    if (SDL_OpenURL(url.c_str()) != 0) log.line("could not open link " + url + ": " + SDL_GetError());
}

} // namespace engine
