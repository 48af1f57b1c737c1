#pragma once
// The default face and the white text drawn with it.

#include <string>

#include "sprites/sdl_handles.h"

// The default face, FreeSans Bold, at the point size that stands for a
// nominal size (100 for tile numbers, 30 for the message line).
Font_ptr open_default_font(int nominal_size);

// The face as fontconfig finds it, where it is not at the packaged path;
// throws Startup_error when there is no such face.
std::string find_face_with_fontconfig();

// Renders white antialiased text on transparency; null for empty text.
Surface_ptr render_text(TTF_Font* font, const std::string& text);
