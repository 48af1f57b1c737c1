#pragma once
// The in-process benchmark groups; each prints its table rows on standard
// output, the game already started.

#include "bench/table.h"

// On SDL's dummy drivers: the scene against its floor (Google Benchmark,
// which takes the program's name).
void frame_rows(char* program);
// The slide's pacing and the delay from a key to motion; on a real window
// the probe watches the slide from outside.
void slide_rows();
// Under an X server: start-up itself (it starts the game) and the idle loop.
void x11_rows();
