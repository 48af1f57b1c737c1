#pragma once
// Owning handles for the library's resources: each frees itself once.

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>
#include <string>

struct Window_free {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct Surface_free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct Font_free {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct Chunk_free {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

using Window_ptr = std::unique_ptr<SDL_Window, Window_free>;
using Surface_ptr = std::unique_ptr<SDL_Surface, Surface_free>;
using Font_ptr = std::unique_ptr<TTF_Font, Font_free>;
using Chunk_ptr = std::unique_ptr<Mix_Chunk, Chunk_free>;

// A failed start-up step; its text is the one line the player reads.
struct Startup_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads a PNG and converts it once to the blend-ready window format.
Surface_ptr load_image(const std::string& path);

// The default face, FreeSans Bold, at the point size that stands for a
// nominal size (100 for tile numbers, 30 for the message line).
Font_ptr open_default_font(int nominal_size);

// Renders white antialiased text on transparency; null for empty text.
Surface_ptr render_text(TTF_Font* font, const std::string& text);
