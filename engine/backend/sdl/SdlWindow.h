#pragma once
// The desktop window: an SDL2 window and renderer that draws RenderLists, turns SDL events into
// InputFrames and reports the screen's pixel size and DPI. The only place that includes SDL video headers.
#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Log;

struct WindowConfig {
    std::string title = "Quorzy Mellox";
    int width = 1280;
    int height = 720;
    std::filesystem::path assetDir; // holds sprites/
    std::filesystem::path cacheDir; // rasterised sprites are kept here between runs; empty: not kept
    // SDL's own software renderer starts in a fraction of the time and memory a GL driver takes and is
    // plenty for our 2D art; the GPU is used only when asked for.
    bool accelerated = false;
};

class SdlWindow final : public RenderBackend {
public:
    static Result<std::unique_ptr<SdlWindow>> open(const WindowConfig& config, Log& log);
    ~SdlWindow() override;

    // Reads every pending event into this frame's input. `focus` is set when focus changed.
    InputFrame poll(std::optional<bool>& focus);
    // Current drawable size in pixels and the display's DPI.
    Screen screen() const;
    void present(const RenderList& list) override;
    // Writes the last presented frame as a PNG.
    Status screenshot(const std::filesystem::path& file);

    struct Impl;

private:
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
