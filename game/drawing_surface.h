#pragma once
// The surface the scene is drawn on, and handing it to the window.
//
// SDL's own window surface has the window's size in the window system's
// units. On X11 those are device pixels, and the game draws on it. On
// Wayland they are the desktop's units whatever the buffer scale, so there
// the game draws on a surface of its own at the window's size in device
// pixels and hands it over as a texture that the compositor shows unscaled,
// each present following the compositor's frame callbacks.

struct SDL_Window;
struct SDL_Surface;

// Null when there is none, with SDL's reason in SDL_GetError.
SDL_Surface* open_drawing_surface(SDL_Window* window);

// Shows the surface in the window; SDL's non-zero status when the window's
// surface has gone (a resize from outside) or the present failed.
int show_drawing_surface(SDL_Window* window);

// Whether a present waits for the compositor's frame callback (on Wayland;
// elsewhere nothing waits). On from the start.
void follow_compositor_frames(bool follow);

// The surface to draw on after the window's size was set again.
SDL_Surface* drawing_surface_after_restore(SDL_Window* window);

// Lets go of the surface of the game's own, before the window goes.
void close_drawing_surface();
