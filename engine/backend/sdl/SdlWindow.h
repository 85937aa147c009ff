#pragma once
// The desktop window: an SDL2 window and renderer that draws RenderLists, turns SDL events into
// InputFrames and reports the screen's pixel size and DPI. The only place that includes SDL video headers.
#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Log;

// Where a window sits and how large it is, in desktop units (pixels divided by the display scale).
// While fullscreen, x/y/width/height keep the windowed place to return to.
struct WindowPlacement {
    std::optional<int> x, y; // absent: centred
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
};

struct WindowConfig {
    std::string title = "Quorzy Mellox";
    WindowPlacement placement;
    std::filesystem::path assetDir; // holds sprites/
    std::filesystem::path cacheDir; // rasterised sprites are kept here between runs; empty: not kept
    // true: the GPU; false: SDL's software renderer. Unset: the GPU when its driver is hardware-backed,
    // else the software renderer, which beats a GL driver that itself draws in software.
    std::optional<bool> accelerated;
};

class SdlWindow final : public RenderBackend {
public:
    static Result<std::unique_ptr<SdlWindow>> open(const WindowConfig& config, Log& log);
    ~SdlWindow() override;

    // Reads every pending event into this frame's input. `focus` is set when focus changed.
    // F11 and Alt+Enter toggle fullscreen here and never reach the game.
    InputFrame poll(std::optional<bool>& focus);
    // Game controllers give input (the default) or are left alone; see SdlControllers.h.
    void setControllersEnabled(bool on);
    std::size_t controllers() const; // connected now
    void setKeyBindings(const KeyBindings& bindings);
    // The current keyboard layout's name for the key at `scancode`.
    static std::string keyName(int scancode);
    void setFullscreen(bool on);
    WindowPlacement placement() const;
    // Pixels per desktop unit: GDK_SCALE when set, else from the display's DPI (1 on ordinary screens).
    int displayScale() const;
    // Current drawable size in pixels and the display's DPI.
    Screen screen() const;
    // Whether it draws with the GPU.
    bool accelerated() const;
    void present(const RenderList& list) override;
    // Writes the last presented frame as a PNG.
    Status screenshot(const std::filesystem::path& file);

    struct Impl;

private:
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
