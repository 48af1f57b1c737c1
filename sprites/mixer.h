#pragma once
// SDL_mixer, opened at run time instead of linked. The library brings players
// for MIDI and tracker music with their synthesisers and sound servers'
// clients (FluidSynth, JACK, ModPlug and more): linked, all of them would be
// loaded and set up before main, several milliseconds of a start that plays
// one click. Start-up opens it on a thread of its own while the window comes up.

#include <SDL_mixer.h>

#include <string>

// The library's calls that the game makes.
struct Mixer {
    decltype(&Mix_OpenAudioDevice) open_audio_device = nullptr;
    decltype(&Mix_QuerySpec) query_spec = nullptr;
    decltype(&Mix_QuickLoad_RAW) quick_load_raw = nullptr;
    decltype(&Mix_PlayChannelTimed) play_channel_timed = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
};

// Opens the library the first time and is kept open for the process's life;
// every call gives that first answer. Empty on success, else why not.
const std::string& open_mixer();

// The calls once open_mixer has opened the library, else none; never opens it.
const Mixer* mixer();
