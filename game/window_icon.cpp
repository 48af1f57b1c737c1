#include "game/window_icon.h"

#include <SDL_image.h>

Surface_ptr make_window_icon() {
    SDL_RWops* bytes = SDL_RWFromConstMem(window_icon_png, static_cast<int>(window_icon_png_size));
    return Surface_ptr{bytes ? IMG_Load_RW(bytes, 1) : nullptr};
}

void set_window_icon(SDL_Window* window) {
    // An icon is a courtesy to the task bar: without one the game plays the same.
    if (const Surface_ptr icon = make_window_icon()) SDL_SetWindowIcon(window, icon.get());
}
