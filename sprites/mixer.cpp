/*
 * Fills one shared table of function pointers from SDL_mixer at the first open_mixer call, and
 * lets mixer() hand it out only once every lookup has succeeded.
 */
#include "sprites/mixer.h"

#include <dlfcn.h>

#include <atomic>

namespace {

// Its name as the dynamic linker knows it, stable across SDL_mixer 2.
constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

Mixer calls;
std::atomic<bool> is_open = false;

template <class Call>
bool find(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

std::string load() {
    void* library = dlopen(MIXER_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return dlerror();
    if (!find(library, "Mix_OpenAudioDevice", calls.open_audio_device) ||
        !find(library, "Mix_QuerySpec", calls.query_spec) ||
        !find(library, "Mix_QuickLoad_RAW", calls.quick_load_raw) ||
        !find(library, "Mix_PlayChannelTimed", calls.play_channel_timed) ||
        !find(library, "Mix_FreeChunk", calls.free_chunk) ||
        !find(library, "Mix_HaltChannel", calls.halt_channel) ||
        !find(library, "Mix_CloseAudio", calls.close_audio))
        return std::string(MIXER_LIBRARY) + ": " + dlerror();
    // Set last: a thread that reads true through mixer() also sees every pointer written before
    // it. A missing symbol returns earlier, so a half-filled table stays hidden.
    is_open = true;
    return "";
}

}  // namespace

const std::string& open_mixer() {
    // A local static is initialised once; threads that call meanwhile wait for it, and a failure
    // is kept too, never retried.
    static const std::string why_not = load();
    return why_not;
}

const Mixer* mixer() { return is_open ? &calls : nullptr; }
