// velkari_bare_window: the floor of start-up. The least an SDL program does
// to show a 400 × 500 window: video up, the window, one black present. It
// then runs on until it is told to end, so that its memory can be read.

#include <SDL.h>
#include <unistd.h>

int main(int, char**) {
    // The same software window surface as the game's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 400, 500, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    for (;;) pause();
}
