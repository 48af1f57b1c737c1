#pragma once
// The main loop: draw the scene, handle one batch of events, present, until
// the player closes the window. It sets no frame limit and never waits.

#include <SDL.h>

#include <vector>

// Every event pending right now, in arrival order; later ones wait in SDL's queue.
std::vector<SDL_Event> take_event_batch();

// One pass of the main loop: scene, one batch of events, present.
void main_loop_iteration();
void run_main_loop();
