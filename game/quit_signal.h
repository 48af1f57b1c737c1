#pragma once
// SIGTERM and SIGINT end the game as the window's close does, even while a
// box is open: a session that logs out sends SIGTERM, then soon SIGKILL.
// Whatever the game is held in, it is gone within QUIT_GRACE_SECONDS of the
// first signal, and at once on a second one, with the status of a close.

// How long the first signal leaves the game to end as the window's close
// ends it: a box closes and the last frame goes out well inside it.
constexpr double QUIT_GRACE_SECONDS = 1.5;

// Installs the handlers; before SDL starts, so that no thread misses them.
void listen_for_quit_signals();

// Whether SIGTERM or SIGINT has come; stays true from then on.
bool quit_signal_heard();

// The window's close gets the same grace for the shut-down that follows it:
// a library may hang there (a frozen sound server), and the game still ends
// in time, with status 0. A signal's grace, once running, is left as it is.
void start_quit_grace();
// Once all is shut down nothing is left to hang; a signal's grace stays.
void end_quit_grace();
