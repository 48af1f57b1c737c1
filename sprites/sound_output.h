#pragma once
// The audio output that plays the slide click. A sound server may go away
// under the game (an upgrade, a crash, a restart) or freeze: the output then
// counts as lost, on the library's word or when the mixer has not asked for
// samples for OUTPUT_SILENT_SECONDS, and is closed and opened again with the
// same settings, at most once every REOPEN_SECONDS, until the server takes
// it. Closing an output whose server is frozen waits on the server for as
// long as it is frozen, so the close and the open run on a small thread of
// the output's own that touches nothing but the mixer; the game never waits
// for it.

#include <string>

struct Mix_Chunk;

constexpr double OUTPUT_SILENT_SECONDS = 1.5;
constexpr double REOPEN_SECONDS = 1.0;

// Opens the output with the library's defaults, stereo signed 16-bit.
// Returns "" or, when no driver could open it, what each driver tried said.
std::string open_sound_output();

// From now on a lost output is closed and opened again; needs it open.
void watch_sound_output();

// Starts one play of the chunk when the output is there and returns at
// once; while there is none the play is silent.
void play_on_sound_output(Mix_Chunk* chunk);

// Ends the watch without waiting on the server. True when the mixer is the
// caller's again to close; false when the watch is inside a close or an
// open that waits on a frozen server: then nothing of the mixer, nor what it
// plays, may be touched or freed.
bool stop_watching_sound_output();
