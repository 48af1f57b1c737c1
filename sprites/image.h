#pragma once
// The game's pictures, loaded once at start-up.

#include <string>

#include "sprites/sdl_handles.h"

// Loads a PNG and converts it once to the window's format with alpha; throws
// Startup_error naming the file and the folder it was looked for in.
Surface_ptr load_image(const std::string& path);
