#pragma once
// When the X server goes away (the player logs out, the server dies), the
// game ends at once with one line, touching the window system no more:
// on a dead connection SDL would wait for ever for an answer.

struct SDL_Window;
struct _XDisplay;

// Takes over Xlib's handler for a lost connection if the window is on X11.
void watch_for_lost_display(SDL_Window* window);

// The handler itself: says which display was lost and ends with status 1.
[[noreturn]] int end_on_lost_display(_XDisplay* display);
