#pragma once
// The game's pictures, loaded once at start-up.

#include <string>

#include "sprites/sdl_handles.h"

// Loads a PNG and converts it once to the window's format with alpha; throws
// Startup_error naming the file and the folder it was looked for in.
Surface_ptr load_image(const std::string& path);

// The picture drawn for `scale` device pixels to the unit: "name@2x.png"
// beside "name.png" at scale 2, or where that is missing the 1x picture
// scaled up smoothly. Scale 1 is load_image itself.
Surface_ptr load_image_at_scale(const std::string& path, int scale);

// The name of the picture drawn for `scale`: "frame.png" at 2 is "frame@2x.png".
std::string scaled_image_name(const std::string& path, int scale);
