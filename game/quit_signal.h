#pragma once
// SIGTERM and SIGINT end the game as the window's close does, even while a
// box is open: a session that logs out sends SIGTERM, then soon SIGKILL.

// Installs the handlers; before SDL starts, so that no thread misses them.
void listen_for_quit_signals();

// Whether SIGTERM or SIGINT has come; stays true from then on.
bool quit_signal_heard();
