#pragma once
// Start-up never waits without end on another process: a display that takes
// the game's connection and never answers, a sound server that is frozen.
// From its first step to the first frame, a start-up that has stood waiting
// for STARTUP_DEADLINE_SECONDS ends with status 1 and one line naming the
// step it waits in. Time the game spends working (a slow machine, memcheck)
// does not count: only time it waits does, and no start-up lasts past
// STARTUP_LIMIT_SECONDS, even in a library that spins.

constexpr int STARTUP_DEADLINE_SECONDS = 10;
constexpr int STARTUP_LIMIT_SECONDS = 60;

enum class Startup_step { display, sound, game_files };

// Before the first step.
void start_startup_deadline();
// The step that start-up enters now.
void enter_startup_step(Startup_step step);
// Once the first frame is drawn; does nothing once it is off, or when no
// deadline was started.
void end_startup_deadline();
