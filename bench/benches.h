#pragma once
// The in-process benchmark groups; each prints its table rows on standard
// output, the game already started.

#include "bench/table.h"

// On SDL's dummy drivers: the scene against its floor (Google Benchmark,
// which takes the program's name).
void frame_rows(char* program);
// The slide's pacing and the delay from a key to motion, on the driver named.
void slide_rows(const std::string& where);
// Under an X server: start-up itself (it starts the game), the slide, the idle loop.
void x11_rows();
