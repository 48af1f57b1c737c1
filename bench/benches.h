#pragma once
// The in-process benchmark groups; each prints its table rows on standard
// output, the game already started.

#include <string>

#include "bench/table.h"

// On SDL's dummy drivers: the scene against its floor (Google Benchmark,
// which takes the program's name).
// `where` names the driver and the scale in each row.
void frame_rows(char* program, const std::string& where);
// The slide's pacing and the delay from a key to motion; on a real window
// the probe watches the slide from outside.
void slide_rows(const std::string& where);
// Under an X server: start-up itself (it starts the game) and the idle loop.
void x11_rows();
// The idle main loop for two seconds: presents a second and the CPU of the
// game and of the display server whose PID SERVER_PID holds, if set.
void idle_row(const std::string& where);
