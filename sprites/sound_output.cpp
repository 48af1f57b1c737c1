#include "sprites/sound_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

constexpr int AUDIO_CHUNK_SIZE = 1024;
// The watch looks four times a second: a stopped game (Ctrl-Z) that goes on
// counts one look for all the time it stood, never a silent output.
constexpr std::chrono::milliseconds LOOK{250};
constexpr int SILENT_LOOKS = static_cast<int>(OUTPUT_SILENT_SECONDS * 1000 / LOOK.count());
constexpr int REOPEN_LOOKS = static_cast<int>(REOPEN_SECONDS * 1000 / LOOK.count());

struct Output_watch {
    // Held by whoever calls into the mixer while the watch runs; the game
    // only ever tries it, so a close that waits on its server never holds
    // up a slide.
    std::mutex mixer;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    // The output is open and the mixer takes plays.
    std::atomic<bool> ready{false};
    // The library said the output went (SDL_AUDIODEVICEREMOVED).
    std::atomic<bool> removed{false};
    // Mixes done, counted on the library's audio thread.
    std::atomic<unsigned> mixes{0};
    // Not the game's work, which stays on the main thread: this thread only
    // closes and reopens a lost audio output, since a close can wait for
    // seconds on a frozen server.
    std::thread thread;
};

Output_watch* watch = nullptr;
// A watch left inside a close or an open at shut-down, kept reachable until
// the process ends.
Output_watch* left_running = nullptr;

// ALSA writes its own lines to stderr while SDL probes for a sound card; the
// failure is reported once, as ours. libasound is loaded only if SDL uses it.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_complaints() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Set_handler = int (*)(Handler);
    if (auto set = reinterpret_cast<Set_handler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignore_alsa_error);
}

// Only the rate may follow the device: the click is handed over as signed
// 16-bit stereo, so SDL converts anything else for us.
bool open_mixer() {
    return Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                               AUDIO_CHUNK_SIZE, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0;
}

// SDL 2.26 takes a quit of an audio driver that never started for the end
// of its events too, and with them the game's input: only a driver that
// runs is stopped.
void stop_audio_driver() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string open_with_current_driver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
    if (open_mixer()) return "";
    std::string said = Mix_GetError();
    stop_audio_driver();
    return said;
}

void count_mix(void* udata, Uint8*, int) {
    static_cast<Output_watch*>(udata)->mixes.fetch_add(1, std::memory_order_relaxed);
}

int note_removed(void* udata, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0)
        static_cast<Output_watch*>(udata)->removed = true;
    return 0;
}

// The watch's thread: looks at the output, and closes and opens it again
// when it is lost. It holds the mixer's lock for every call into the mixer.
void watch_output(Output_watch& w) {
    std::unique_lock lock(w.mixer);
    unsigned seen = w.mixes;
    int silent_looks = 0;
    int looks_to_retry = 0;
    // Some drivers keep their connection to the server from their own start
    // (SDL 2.32's): an output opened again that never mixed, or an open that
    // failed, still speaks to the server that went, and the next try starts
    // the driver again too.
    bool mixed_since_open = false;
    bool restart_driver = false;
    for (;;) {
        w.wake.wait_for(lock, LOOK);
        if (w.stopping) return;
        if (w.ready) {
            const unsigned mixes = w.mixes;
            silent_looks = mixes == seen ? silent_looks + 1 : 0;
            mixed_since_open = mixed_since_open || mixes != seen;
            seen = mixes;
            if (!w.removed && silent_looks < SILENT_LOOKS) continue;
            w.ready = false;
            // Frees what the output's connection held; waits for as long as
            // its server is frozen.
            Mix_CloseAudio();
            restart_driver = !mixed_since_open;
            if (restart_driver) stop_audio_driver();
            if (w.stopping) return;
            looks_to_retry = 0;
        }
        if (looks_to_retry-- > 0) continue;
        w.removed = false;
        const bool opened = (!restart_driver || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) && open_mixer();
        if (w.stopping) return;
        int channels = 0;
        Uint16 format = 0;
        if (opened && Mix_QuerySpec(nullptr, &format, &channels) != 0 && format == AUDIO_S16SYS &&
            channels == 2) {
            Mix_SetPostMix(count_mix, &w);
            seen = w.mixes;
            silent_looks = 0;
            mixed_since_open = false;
            restart_driver = false;
            w.ready = true;
        } else {
            // An output in another form could not play the click as it is.
            if (opened) Mix_CloseAudio();
            // The driver may not have started again: a server still down.
            stop_audio_driver();
            restart_driver = true;
            looks_to_retry = REOPEN_LOOKS - 1;
        }
    }
}

}  // namespace

std::string open_sound_output() {
    silence_alsa_complaints();
    // The player's own choice, as SDL reads it.
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) return open_with_current_driver();
    // SDL's order, each driver in turn, so that a failure tells what every
    // one of them said and not only the last.
    std::string said;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        // Used only when asked for by name, in SDL's own choice too.
        if (driver == "disk" || driver == "dummy") continue;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
        const std::string error = open_with_current_driver();
        if (error.empty()) return "";
        said += (said.empty() ? "" : "; ") + driver + ": " + error;
    }
    return said.empty() ? "SDL has no audio driver" : said;
}

void watch_sound_output() {
    watch = new Output_watch;
    watch->ready = true;
    Mix_SetPostMix(count_mix, watch);
    SDL_AddEventWatch(note_removed, watch);
    // Only closes and reopens a lost audio output; nothing of the game's.
    watch->thread = std::thread(watch_output, std::ref(*watch));
}

void play_on_sound_output(Mix_Chunk* chunk) {
    if (watch == nullptr) {
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
        return;
    }
    if (!watch->ready) return;
    const std::unique_lock lock(watch->mixer, std::try_to_lock);
    if (lock && watch->ready) Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

bool stop_watching_sound_output() {
    if (watch == nullptr) return true;
    SDL_DelEventWatch(note_removed, watch);
    std::unique_lock lock(watch->mixer, std::try_to_lock);
    watch->stopping = true;
    if (!lock) {
        watch->thread.detach();
        left_running = watch;
        watch = nullptr;
        return false;
    }
    lock.unlock();
    watch->wake.notify_all();
    watch->thread.join();
    Mix_SetPostMix(nullptr, nullptr);
    delete watch;
    watch = nullptr;
    return true;
}
