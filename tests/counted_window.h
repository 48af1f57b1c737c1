#pragma once
// The tests' and the benchmarks' stand-in for the game window's calls
// (game/window_calls.h): SDL's own calls, counted.

// Frames shown, and window modes re-applied, since the counts were last set to 0.
extern int present_count;
extern int window_restore_count;

// Called as every frame goes to the window when set, so that tests and
// benchmarks can time frames.
extern void (*present_watch)();
