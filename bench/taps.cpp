/*
 * Times library calls by standing in their place: the linker's --wrap option sends a call to the
 * __wrap_ function here, which reaches the library through __real_. Between
 * start_tapping_start_up() and stop_tapping_start_up(), tapped() books the time and memory of a
 * call to a step, and the stop hands over the sums. Apart from that, presents and event pumps are
 * stamped while recording is on. With both switched off the calls pass straight through. The state
 * is file-wide and unlocked, so it relies on the recorded calls coming from one thread.
 */
#include "bench/taps.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

double now_seconds() {
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

long heap_in_use() {
    // glibc counts the blocks it maps one by one in hblkhd and not in uordblks; without it large
    // blocks, such as pixel buffers, could be missed.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

long resident_set() {
    static const long page = sysconf(_SC_PAGESIZE);
    // Read by plain system calls into a buffer on the stack; a stream would allocate its own and
    // disturb the heap figure.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    // One byte is left over, so the zero-filled buffer still ends the text.
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    long size = 0;
    long resident = 0;
    if (got <= 0 || std::sscanf(text, "%ld %ld", &size, &resident) != 2) return 0;
    // The second number in statm is resident pages: 1000 pages of 4096 bytes are 4096000 bytes.
    return resident * page;
}

const char* step_name(Step step) {
    switch (step) {
        case Step::video_up: return "video, events and timer up (SDL_Init)";
        case Step::text_up: return "text renderer up";
        case Step::audio_up: return "audio output up";
        case Step::window: return "window and its surface";
        case Step::font_lookup: return "font lookup (fontconfig)";
        case Step::fonts: return "fonts opened";
        case Step::images: return "images loaded and converted";
        case Step::numbers: return "tile numbers drawn";
        case Step::sound: return "slide sound made";
        case Step::count: break;
    }
    return "?";
}

namespace {

bool presents_on = false;
// Start and return times of the presents, filled in pairs: entry k of both lists is the same call.
std::vector<double> present_calls;
std::vector<double> presents;
// Time of the latest event pump while recording; each pump overwrites it, and starting a new
// recording does not clear it.
double batch_taken = 0;

bool start_up_on = false;
Start_up_taps taps;

struct Mark {
    double at = 0;
    long heap = 0;
    long resident = 0;
};

bool sound_open = false;
Mark sound_start;

// The clock is read last, so the memory readings before it are not in the step's time; what they
// took goes to the bookkeeping.
Mark take_mark() {
    const double before = now_seconds();
    Mark m;
    m.heap = heap_in_use();
    m.resident = resident_set();
    m.at = now_seconds();
    taps.bookkeeping_seconds += m.at - before;
    return m;
}

// The caller reads `until` before any memory is read here, again to keep the readings out of the
// step. The costs add up over the calls of a step, and a call that frees more than it takes lowers
// them.
void add_cost(Step step, const Mark& from, double until) {
    const double before = now_seconds();
    Step_cost& cost = taps.steps[static_cast<std::size_t>(step)];
    cost.seconds += until - from.at;
    cost.heap_bytes += heap_in_use() - from.heap;
    cost.resident_bytes += resident_set() - from.resident;
    ++cost.calls;
    taps.bookkeeping_seconds += now_seconds() - before;
}

// Times one library call and books it to a start-up step.
template <class Call>
auto tapped(Step step, Call&& call) {
    // When off, this is the bare call. Below, the result is held in a variable, so a call that
    // returns nothing must be given a value; the wrappers of void functions return 0 for that.
    if (!start_up_on) return call();
    const Mark from = take_mark();
    auto result = call();
    add_cost(step, from, now_seconds());
    return result;
}

}  // namespace

void start_recording_presents() {
    // Room for a whole slide, so that recording never allocates mid-slide.
    present_calls.clear();
    // Past 256 presents the list would have to grow in the middle of a recording.
    present_calls.reserve(256);
    presents.clear();
    presents.reserve(256);
    presents_on = true;
}

void stop_recording_presents() { presents_on = false; }

// This is the live list, not a copy: the next start_recording_presents() empties it.
const std::vector<double>& recorded_present_calls() { return present_calls; }

const std::vector<double>& recorded_presents() { return presents; }

double recorded_batch_taken() { return batch_taken; }

void start_tapping_start_up() {
    taps = Start_up_taps{};
    sound_open = false;
    start_up_on = true;
}

Start_up_taps stop_tapping_start_up() {
    // Read first, so that the closing work below is not in the sound step.
    const double end = now_seconds();
    if (sound_open) add_cost(Step::sound, sound_start, end);
    start_up_on = false;
    sound_open = false;
    return taps;
}

// The wrapped calls. Each __real_ is the library's own function.
extern "C" {

int __real_SDL_UpdateWindowSurface(SDL_Window* window);
int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
    if (presents_on) present_calls.push_back(now_seconds());
    const int result = __real_SDL_UpdateWindowSurface(window);
    if (presents_on) presents.push_back(now_seconds());
    return result;
}

void __real_SDL_PumpEvents();
void __wrap_SDL_PumpEvents() {
    // Stamped before the pump, so the time the pump takes comes after it.
    if (presents_on) batch_taken = now_seconds();
    __real_SDL_PumpEvents();
}

int __real_SDL_Init(Uint32 flags);
int __wrap_SDL_Init(Uint32 flags) {
    return tapped(Step::video_up, [&] { return __real_SDL_Init(flags); });
}

int __real_SDL_InitSubSystem(Uint32 flags);
int __wrap_SDL_InitSubSystem(Uint32 flags) {
    // A call that asks for audio along with other parts is booked to audio as a whole.
    return tapped((flags & SDL_INIT_AUDIO) != 0 ? Step::audio_up : Step::video_up,
                  [&] { return __real_SDL_InitSubSystem(flags); });
}

int __real_TTF_Init();
int __wrap_TTF_Init() {
    return tapped(Step::text_up, [&] { return __real_TTF_Init(); });
}

int __real_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    return tapped(Step::audio_up,
                  [&] { return __real_Mix_OpenAudio(frequency, format, channels, chunksize); });
}

int __real_Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunksize,
                               const char* device, int allowed_changes);
int __wrap_Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunksize,
                               const char* device, int allowed_changes) {
    return tapped(Step::audio_up, [&] {
        return __real_Mix_OpenAudioDevice(frequency, format, channels, chunksize, device,
                                          allowed_changes);
    });
}

SDL_Window* __real_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    // Creation, surface and title share one step, so its call count is the sum of all three.
    return tapped(Step::window, [&] { return __real_SDL_CreateWindow(title, x, y, w, h, flags); });
}

SDL_Surface* __real_SDL_GetWindowSurface(SDL_Window* window);
SDL_Surface* __wrap_SDL_GetWindowSurface(SDL_Window* window) {
    return tapped(Step::window, [&] { return __real_SDL_GetWindowSurface(window); });
}

void __real_SDL_SetWindowTitle(SDL_Window* window, const char* title);
void __wrap_SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    tapped(Step::window, [&] {
        __real_SDL_SetWindowTitle(window, title);
        return 0;
    });
}

FcBool __real_FcInit();
FcBool __wrap_FcInit() {
    // The fontconfig calls from here to the match add up into one step.
    return tapped(Step::font_lookup, [&] { return __real_FcInit(); });
}

FcPattern* __real_FcNameParse(const FcChar8* name);
FcPattern* __wrap_FcNameParse(const FcChar8* name) {
    return tapped(Step::font_lookup, [&] { return __real_FcNameParse(name); });
}

FcBool __real_FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
FcBool __wrap_FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
    return tapped(Step::font_lookup,
                  [&] { return __real_FcConfigSubstitute(config, pattern, kind); });
}

void __real_FcDefaultSubstitute(FcPattern* pattern);
void __wrap_FcDefaultSubstitute(FcPattern* pattern) {
    tapped(Step::font_lookup, [&] {
        __real_FcDefaultSubstitute(pattern);
        return 0;
    });
}

FcPattern* __real_FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
FcPattern* __wrap_FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    return tapped(Step::font_lookup, [&] { return __real_FcFontMatch(config, pattern, result); });
}

TTF_Font* __real_TTF_OpenFont(const char* file, int ptsize);
TTF_Font* __wrap_TTF_OpenFont(const char* file, int ptsize) {
    return tapped(Step::fonts, [&] { return __real_TTF_OpenFont(file, ptsize); });
}

SDL_Surface* __real_IMG_Load(const char* file);
SDL_Surface* __wrap_IMG_Load(const char* file) {
    return tapped(Step::images, [&] { return __real_IMG_Load(file); });
}

SDL_Surface* __real_SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 format, Uint32 flags);
SDL_Surface* __wrap_SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 format, Uint32 flags) {
    // Shares its step with IMG_Load; a conversion made during start-up lands here whatever the
    // surface is for.
    return tapped(Step::images, [&] { return __real_SDL_ConvertSurfaceFormat(src, format, flags); });
}

SDL_Surface* __real_SDL_DuplicateSurface(SDL_Surface* surface);
SDL_Surface* __wrap_SDL_DuplicateSurface(SDL_Surface* surface) {
    return tapped(Step::numbers, [&] { return __real_SDL_DuplicateSurface(surface); });
}

SDL_Surface* __real_TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg);
SDL_Surface* __wrap_TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    return tapped(Step::numbers, [&] { return __real_TTF_RenderUTF8_Blended(font, text, fg); });
}

int __real_SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                         SDL_Rect* dstrect);
int __wrap_SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                         SDL_Rect* dstrect) {
    // SDL_BlitSurface is a macro for SDL_UpperBlit, so this is the name the linker sees. Blits
    // during start-up are booked here whatever they draw.
    return tapped(Step::numbers, [&] { return __real_SDL_UpperBlit(src, srcrect, dst, dstrect); });
}

// The sound is made last; its step runs from here to the end of start-up.
int __real_Mix_QuerySpec(int* frequency, Uint16* format, int* channels);
int __wrap_Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    // Only the first query opens the step; a later one would move its start. A tapped call made
    // after this point would be counted twice, in its own step and in the sound's.
    if (start_up_on && !sound_open) {
        sound_start = take_mark();
        sound_open = true;
    }
    return __real_Mix_QuerySpec(frequency, format, channels);
}

}  // extern "C"
