#include "game/lost_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <wayland-client.h>

#include <cstdlib>
#include <string>

#include "game/say.h"
#include "game/wayland_display_name.h"

namespace {

// The game window's Wayland connection; null on X11.
wl_display* game_wayland = nullptr;

[[noreturn]] void end_for_lost(const char* name) {
    say(std::string("lost the connection to the display ") + name);
    // No destructor runs: each would talk to the server that is gone.
    std::_Exit(1);
}

}  // namespace

int end_on_lost_display(Display* display) { end_for_lost(display != nullptr ? DisplayString(display) : ""); }

void watch_for_lost_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
    if (info.subsystem == SDL_SYSWM_X11) XSetIOErrorHandler(end_on_lost_display);
    if (info.subsystem == SDL_SYSWM_WAYLAND) game_wayland = info.info.wl.display;
}

void end_if_display_lost(int box_display_fd) {
    if (game_wayland == nullptr) return;
    // Asked for no event, poll still tells a hang-up or an error.
    pollfd hung_up[2] = {{wl_display_get_fd(game_wayland), 0, 0}, {box_display_fd, 0, 0}};
    if (wl_display_get_error(game_wayland) != 0 || poll(hung_up, 2, 0) > 0) end_for_lost(wayland_display_name());
}
