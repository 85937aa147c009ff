#pragma once
// Draws a frame's world through its post effects; the UI drawn after it stays untouched. The canvas calls
// begin() before the world's commands and finish() after them, or skip() for a frame without effects.
#include "engine/render/PostProcess.h"

#include <SDL.h>

#include <memory>

namespace engine {
class Log;
}

namespace engine::sdl {

class PostProcessor {
public:
    virtual ~PostProcessor() = default;
    virtual void begin(const PostEffects& effects) = 0;
    // The effects applied; the result is on the renderer's output, where the UI is drawn next.
    virtual void finish(const PostEffects& effects) = 0;
    // A frame drawn without effects: a later motion blur starts a new trail.
    virtual void skip() = 0;
};

// CPU passes over the read-back frame for SDL's software renderer.
std::unique_ptr<PostProcessor> makeSoftwarePostProcessor(SDL_Renderer* renderer);
// Render targets and blending for an accelerated renderer; effects it cannot draw are logged once and left out.
std::unique_ptr<PostProcessor> makeAcceleratedPostProcessor(SDL_Renderer* renderer, Log& log);

} // namespace engine::sdl
