#pragma once
// When the display goes away (the player logs out, the X server or the
// Wayland compositor dies), the game ends at once with one line, touching
// the window system no more: on a dead connection SDL would wait for ever
// for an answer, or on Wayland spin for ever on events it cannot read.

struct SDL_Window;
struct _XDisplay;

// On X11, takes over Xlib's handler for a lost connection; on Wayland,
// notes the game's connection for end_if_display_lost.
void watch_for_lost_display(SDL_Window* window);

// The handler itself: says which display was lost and ends with status 1.
[[noreturn]] int end_on_lost_display(_XDisplay* display);

// On Wayland, ends the game as above once the compositor's connection has
// failed or the compositor has hung up on the game or, when box_display_fd
// is not negative, on the boxes' own connection. Called before and after
// every pump of the window system's events, which would not come back, and
// before every present, which would crash in EGL.
void end_if_display_lost(int box_display_fd = -1);
