#pragma once
// The game's icon, carried in the binary so that the window shows it without
// another file in the working directory.

#include <SDL.h>

#include <cstddef>

#include "sprites/sdl_handles.h"

// The 128 px icon's PNG bytes; the build compiles them in from data/icons.
extern const unsigned char window_icon_png[];
extern const std::size_t window_icon_png_size;

// The icon as an image, or null if its bytes do not decode.
Surface_ptr make_window_icon();

// Gives the window the icon; the task bar shows it before any desktop entry matches.
void set_window_icon(SDL_Window* window);
