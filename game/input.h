#pragma once
// Input at the edge: SDL events become the game's own actions here, and
// nowhere past this point are SDL key codes known.

#include <SDL.h>

enum class Action { none, slide_right_tile, slide_left_tile, slide_lower_tile, slide_upper_tile,
                    start, save, load, shuffle_count, help };

// The key table: matched by key code, so Shift and Caps Lock change nothing
// and a Latin layout's letters act by their labels. Where the layout gives a
// letter of another script, the key's place on a US keyboard tells the
// command letter.
Action action_for_key(SDL_Keycode key, SDL_Scancode place);

void handle_event(const SDL_Event& event);
