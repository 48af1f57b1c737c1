#pragma once
// Where the board, the sprites and the shell meet. The board owns the
// sprites, a sprite's slide draws the whole board, and the board's completion
// draws the scene: all of them reach the process-wide objects through here.

#include <string>

struct SDL_Window;
struct SDL_Surface;
class Map;
class Manage_game;
class Message;
class Slide_sound;

// Made once by start-up, in this order, and kept until the program ends.
extern SDL_Window* window;  // these pointers observe; start-up owns what they point at
extern SDL_Surface* screen;  // follows the window's surface across restores
extern Map* game_map;
extern Manage_game* game;
extern SDL_Surface* frame_img;
extern Message* msg;
extern Slide_sound* slide_sound;
extern bool running;

// Running counts, for tests and benchmarks to observe the shell from outside.
extern int window_restore_count;
extern int present_count;
// Called after every present when set, so that a benchmark can time frames.
extern void (*present_watch)();

void draw_scene();
void draw_slide_frame();  // the scene without the message line
void present();
void restore_game_window();

// What the board's completion needs of the shell: the footer's message line
// and a modal information box.
void set_message(const std::string& text);
void show_info_box(const std::string& title, const std::string& message);
