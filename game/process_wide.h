#pragma once
// The process-wide objects: made once by start-up and kept until the program
// ends. The board owns the sprites, a sprite's slide draws the whole board,
// and the board's completion shows a box: all of them reach these by name.

#include <string>
#include <string_view>

#include "game/say.h"
#include "game/scene.h"

struct SDL_Window;
struct SDL_Surface;
class Map;
class Manage_game;
class Message;
class Slide_sound;

// Made in this order. These pointers observe; start-up owns what they point at.
extern SDL_Window* window;
extern SDL_Surface* screen;  // follows the window's surface across restores
extern Map* game_map;
extern Manage_game* game;
extern SDL_Surface* frame_img;
extern Message* msg;
extern Slide_sound* slide_sound;
extern bool running;

// The desktop's scale: every place and size the game knows is in the
// desktop's units, and the window has `pixel_scale` device pixels to each.
// The window system counts the window's size and its events in units of its
// own, `event_scale` to the desktop's (device pixels on X11, where it is the
// same, and the desktop's units on Wayland, where it is 1).
extern int pixel_scale;
extern int event_scale;

// What the board's completion needs of the shell: the footer's message line
// and a modal information box.
void set_message(const std::string& text);
void show_info_box(const std::string& title, const std::string& message);

// Trace lines for standard output, each ending in '\n': queued whole and
// sent without waiting on the reader (game/trace_output.h).
void write_trace(std::string_view lines);
