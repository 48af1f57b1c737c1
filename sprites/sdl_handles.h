/*
 * Ties each resource to its SDL call through unique_ptr, which skips the deleter on null, so a
 * failed load can be wrapped first and tested afterwards.
 */
#pragma once
// Owning handles for the library's resources: each frees itself once.

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

struct Window_free {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct Surface_free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
// Fonts must be closed before TTF_Quit.
struct Font_free {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using Window_ptr = std::unique_ptr<SDL_Window, Window_free>;
using Surface_ptr = std::unique_ptr<SDL_Surface, Surface_free>;
using Font_ptr = std::unique_ptr<TTF_Font, Font_free>;
