#pragma once
// Sprites drawn turned by a half turn or mirrored are rasterised turned, once, so the software renderer
// copies them like any other sprite instead of turning them through scratch surfaces on every frame.
#include <SDL.h>

namespace engine::sdl {

enum class SpriteTurn { None, Mirror, HalfTurn, UpsideDown };

// Turns a surface's pixels where they are; false when they cannot be reached.
bool turnInPlace(SDL_Surface& surface, SpriteTurn turn);

} // namespace engine::sdl
