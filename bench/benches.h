#pragma once
// The benchmark groups. Each registers its Google Benchmarks, and after the
// run prints its rows from the medians; the slide and start-up figures are
// timed by hand, since each is one long event rather than a tight loop.

#include "bench/bench_support.h"

void register_frame_benchmarks();
void frame_rows(const Medians& medians);

void register_x11_benchmarks();
void x11_rows(const Medians& medians);

void register_shuffle_benchmarks();
void shuffle_rows(const Medians& medians);

// Slides the start-up board round a 2 × 2 corner, through real key events.
void slide_rows(const Medians& medians);

// Times start_up() in this fresh process, step by step, and its first frame.
void start_up_rows();
