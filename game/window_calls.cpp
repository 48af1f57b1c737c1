#include "game/window_calls.h"

#include <SDL.h>

#include "board/constants.h"

bool show_frame(SDL_Window* window) { return SDL_UpdateWindowSurface(window) == 0; }

SDL_Surface* apply_window_mode(SDL_Window* window) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, SCREEN_WIDTH, SCREEN_HEIGHT);
    return SDL_GetWindowSurface(window);
}
