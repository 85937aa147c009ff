#include "engine/backend/sdl/SdlWindow.h"

#include "engine/backend/sdl/SdlCanvas.h"
#include "engine/backend/sdl/SdlEvents.h"
#include "engine/core/Log.h"
#include "engine/platform/SessionBus.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_GAMECONTROLLER;
constexpr float kFallbackDpi = 96;

constexpr int kMaxScale = 4;
// A restored window must show at least this much of itself on some display, or it is centred instead.
constexpr int kMinVisible = 64;

Error sdlError(const std::string& what) { return Error{what + ": " + SDL_GetError()}; }

// Only X11 leaves scaling to the program: elsewhere SDL_WINDOW_ALLOW_HIGHDPI gives a drawable of the real
// pixel size. GDK_SCALE is what X11 desktops set for a scaled session; without it, a display far denser than
// the usual 96 DPI is taken as scaled too (192 DPI: 2), nudged down so 140-DPI laptops stay at 1.
int desktopScale() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return 1;
    if (const char* env = std::getenv("GDK_SCALE"); env && *env) {
        const std::string_view text(env);
        int scale = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
        if (ec == std::errc{} && end == text.data() + text.size() && scale >= 1) return std::min(scale, kMaxScale);
    }
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) return 1;
    return std::clamp(static_cast<int>(std::lround(dpi / kFallbackDpi - 0.25f)), 1, kMaxScale);
}

bool showsOnSomeDisplay(const SDL_Rect& rect) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&rect, &bounds, &overlap) &&
            overlap.w >= kMinVisible && overlap.h >= kMinVisible)
            return true;
    }
    return false;
}

// The window's pixel rectangle for a saved placement: scaled, no larger than the display it lands on,
// and centred when its place is on no display that exists now.
SDL_Rect pixelRect(const WindowPlacement& place, int scale) {
    SDL_Rect rect{place.x.value_or(0) * scale, place.y.value_or(0) * scale, place.width * scale, place.height * scale};
    const bool placed = place.x && place.y && showsOnSomeDisplay(rect);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        rect.w = std::min(rect.w, usable.w);
        rect.h = std::min(rect.h, usable.h);
    }
    if (!placed) rect.x = rect.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    return rect;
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

// A GPU shows itself as a DRM render node (the Mesa drivers) or NVIDIA's control device. Without either,
// GL can only draw on the CPU, and loading its driver (with a compiler inside) to learn that costs more
// than the rest of the start-up.
bool machineHasGpu() {
    std::error_code error;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", error))
        if (node.path().filename().string().starts_with("renderD")) return true;
    return std::filesystem::exists("/dev/nvidiactl", error);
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

    // Keyboard shortcuts the window answers itself.
    bool togglesFullscreen(const SDL_Event& event) const {
        if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
        const SDL_Keycode key = event.key.keysym.sym;
        return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT));
    }

    bool fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    // Remembers the windowed place while not fullscreen, so leaving fullscreen and saving both know it.
    void noteWindowedPlace() {
        if (fullscreen()) return;
        SDL_Rect r;
        SDL_GetWindowPosition(window, &r.x, &r.y);
        SDL_GetWindowSize(window, &r.w, &r.h);
        windowed = {r.x / pixelScale, r.y / pixelScale, std::max(1, r.w / pixelScale), std::max(1, r.h / pixelScale),
                    false};
    }

    void restoreWindowedPlace() {
        const int k = pixelScale;
        SDL_SetWindowSize(window, windowed.width * k, windowed.height * k);
        if (windowed.x && windowed.y) SDL_SetWindowPosition(window, *windowed.x * k, *windowed.y * k);
    }

    Log& log;
    int pixelScale = 1; // pixels per desktop unit that we apply ourselves (the window system does not)
    WindowPlacement windowed;
    bool sdl = false, img = false, ttf = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::Canvas> canvas;
    sdl::EventReader events;
    bool controllersEnabled = true;
    RenderList last;    // drawn again for a screenshot: the back buffer is undefined after presenting
    bool shown = false; // `last` is on screen: the same list again needs no drawing
};

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowConfig& config, Log& log) {
    // Touch and mouse are separate inputs for the game; neither may pose as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    auto impl = std::make_unique<Impl>(log);
    preventSessionBusAutolaunch(); // SDL's video start connects to the session bus
    if (SDL_InitSubSystem(kSubsystems) != 0) return sdlError("SDL_Init");
    impl->sdl = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return Error{std::string("IMG_Init: ") + IMG_GetError()};
    impl->img = true;
    if (TTF_Init() != 0) return Error{std::string("TTF_Init: ") + TTF_GetError()};
    impl->ttf = true;
    impl->pixelScale = desktopScale();
    const SDL_Rect rect = pixelRect(config.placement, impl->pixelScale);
    impl->window = SDL_CreateWindow(config.title.c_str(), rect.x, rect.y, rect.w, rect.h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return sdlError("SDL_CreateWindow");
    impl->noteWindowedPlace();
    const bool tryGpu = config.accelerated.value_or(machineHasGpu());
    if (!config.accelerated && !tryGpu) log.line("no GPU on this machine; drawing with SDL's software renderer");
    if (tryGpu) impl->renderer = acceleratedRenderer(impl->window, config, log);
    if (!impl->renderer) {
        // The window's own surface, not a GL texture standing in for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->renderer) return sdlError("SDL_CreateRenderer");
    impl->canvas = std::make_unique<sdl::Canvas>(impl->renderer, config.assetDir, config.cacheDir, log);
    auto window = std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
    if (config.placement.fullscreen) window->setFullscreen(true);
    return window;
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlWindow::~SdlWindow() = default;

InputFrame SdlWindow::poll(std::optional<bool>& focus) {
    InputFrame frame;
    impl_->events.controllers.setEnabled(impl_->controllersEnabled, frame);
    const sdl::EventReader::Scale scale = impl_->scale();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) impl_->shown = false; // exposed, resized, restored: draw afresh
        if (impl_->togglesFullscreen(event))
            setFullscreen(!impl_->fullscreen());
        else
            impl_->events.read(event, scale, frame, focus);
    }
    impl_->events.finish(scale, frame);
    impl_->noteWindowedPlace();
    return frame;
}

void SdlWindow::setControllersEnabled(bool on) { impl_->controllersEnabled = on; }

void SdlWindow::setKeyBindings(const KeyBindings& bindings) { impl_->events.bindings = bindings; }

std::string SdlWindow::keyName(int scancode) {
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
    return name && *name ? std::string(name) : fallbackKeyName(scancode);
}

std::size_t SdlWindow::controllers() const { return impl_->events.controllers.connected(); }

void SdlWindow::setFullscreen(bool on) {
    if (on == impl_->fullscreen()) return;
    impl_->noteWindowedPlace();
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        impl_->log.line(std::string("fullscreen could not be switched: ") + SDL_GetError());
        return;
    }
    // Without a window manager nobody else puts the window back where it was.
    if (!on) impl_->restoreWindowedPlace();
}

WindowPlacement SdlWindow::placement() const {
    WindowPlacement place = impl_->windowed;
    place.fullscreen = impl_->fullscreen();
    return place;
}

int SdlWindow::displayScale() const { return impl_->pixelScale; }

Screen SdlWindow::screen() const {
    Screen s;
    SDL_GetRendererOutputSize(impl_->renderer, &s.width, &s.height);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = kFallbackDpi;
    s.dpi = ddpi;
    return s;
}

bool SdlWindow::accelerated() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(impl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

void SdlWindow::present(const RenderList& list) {
    // A still screen (a menu, a pause) is drawn once, not every frame; under motion blur its trail still
    // has to settle.
    if (impl_->shown && list == impl_->last && !list.effects.motionBlur) return;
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

} // namespace engine
