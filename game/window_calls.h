#pragma once
// The two calls through which the game window meets the window system,
// chosen at link time as the boxes are: the game links SDL's own
// (window_calls.cpp), the in-process tests and the benchmarks a stand-in
// that also counts and times them.

struct SDL_Window;
struct SDL_Surface;

// Shows the drawn surface in the window; false when the window no longer
// shows that surface (resized from outside, or its display going).
bool show_frame(SDL_Window* window);

// Re-applies the window mode of SCREEN_SIZE; returns the window's surface,
// which may be a new one.
SDL_Surface* apply_window_mode(SDL_Window* window);
