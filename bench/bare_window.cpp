// velkari_bare_window: the floor of start-up. What the game's start asks of
// the window system, and nothing of its own: the same hints and library
// start, the same window with its caption and an icon of the same size, text
// input off, the software surface, one batch of events and one black
// present. It then waits on its events, so that its memory can be read.

#include <SDL.h>

#include "board/constants.h"
#include "game/window_icon.h"

namespace {

// The icon's size, from its PNG header; decoding it is the game's own work.
int icon_side(int offset) {
    int side = 0;
    for (int i = 0; i < 4; ++i) side = side << 8 | window_icon_png[offset + i];
    return side;
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, SCREEN_WIDTH,
                                          SCREEN_HEIGHT, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return 1;
    SDL_SetWindowTitle(window, "Velkari");
    if (SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormat(0, icon_side(16), icon_side(20), 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_StopTextInput();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_PumpEvents();
    SDL_UpdateWindowSurface(window);
    for (SDL_Event event; SDL_WaitEvent(&event);)
        if (event.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
