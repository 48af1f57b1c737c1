#include "game/lost_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int end_on_lost_display(Display* display) {
    std::fprintf(stderr, "velkari: lost the connection to the display %s\n",
                 display != nullptr ? DisplayString(display) : "");
    std::fflush(stderr);
    // No destructor runs: each would talk to the server that is gone.
    std::_Exit(1);
}

void watch_for_lost_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        XSetIOErrorHandler(end_on_lost_display);
}
