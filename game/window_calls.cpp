/*
 * Passes the window calls straight to SDL, sizing the window as the board's constants times
 * event_scale.
 */
#include "game/window_calls.h"

#include <SDL.h>

#include "board/constants.h"
#include "game/drawing_surface.h"
#include "game/process_wide.h"

bool show_frame(SDL_Window* window) { return show_drawing_surface(window) == 0; }

SDL_Surface* apply_window_mode(SDL_Window* window) {
    // Fullscreen is left first, so that the size applies to a plain window.
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, SCREEN_WIDTH * event_scale, SCREEN_HEIGHT * event_scale);
    return drawing_surface_after_restore(window);
}
