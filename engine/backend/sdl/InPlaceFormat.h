#pragma once
// Rearranges a raster's pixels in place into the layout the window draws, for the pairs of formats the
// sprites meet, byte for byte as SDL_ConvertSurfaceFormat would (a format without alpha gets a zero top
// byte). A large sprite then needs no second buffer, whose fresh pages cost more than the copy itself.
#include "engine/backend/sdl/SdlHandles.h"

namespace engine::sdl {

// A surface of `format` borrowing `surface`'s rearranged pixels (keep `surface` alive while it is used),
// or null with the pixels untouched when the pair is not one of these: RGBA bytes (ABGR8888) or ARGB8888
// into ARGB8888 or RGB888.
SdlPtr<SDL_Surface> convertInPlace(SDL_Surface& surface, Uint32 format);

} // namespace engine::sdl
