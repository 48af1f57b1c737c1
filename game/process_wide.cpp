/*
 * Holds the objects and scales the other files share, and forwards the board's messages, traces
 * and boxes to them.
 */
#include "game/process_wide.h"

#include "game/dialogs.h"
#include "game/message.h"
#include "game/trace_output.h"

SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;
Map* game_map = nullptr;
Manage_game* game = nullptr;
SDL_Surface* frame_img = nullptr;
Message* msg = nullptr;
Slide_sound* slide_sound = nullptr;
bool running = false;
int pixel_scale = 1;
int event_scale = 1;

// Needs msg to be set already: it is null until start-up makes the message.
void set_message(const std::string& text) { msg->set_string(text); }

void write_trace(std::string_view lines) { queue_lines(standard_output_traces(), lines); }

void show_info_box(const std::string& title, const std::string& message) {
    info_box(title, message);
}
