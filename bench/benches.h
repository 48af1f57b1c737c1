#pragma once
// The benchmark groups; each prints its table rows on standard output.

#include "bench/bench_support.h"

// On SDL's dummy drivers: the scene against its floor, then the slide's
// pacing and the delay from a key to the first frame of motion.
void register_frame_benchmarks();
void frame_rows(const Medians& medians);
void slide_rows();

// Under an X server, in a fresh process: start-up, the game's own part of it,
// and the idle loop.
void x11_rows();
