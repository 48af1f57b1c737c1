#include "tests/counted_window.h"

#include <SDL.h>

#include "board/constants.h"
#include "game/drawing_surface.h"
#include "game/process_wide.h"
#include "game/window_calls.h"

int present_count = 0;
int window_restore_count = 0;
void (*present_watch)() = nullptr;

bool show_frame(SDL_Window* window) {
    // Watched as the frame goes to the window: the moment the slide's pace
    // counts from, whatever the window system then takes to show it.
    if (present_watch) present_watch();
    const bool shown = show_drawing_surface(window) == 0;
    ++present_count;
    return shown;
}

SDL_Surface* apply_window_mode(SDL_Window* window) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, SCREEN_WIDTH * event_scale, SCREEN_HEIGHT * event_scale);
    ++window_restore_count;
    return drawing_surface_after_restore(window);
}
