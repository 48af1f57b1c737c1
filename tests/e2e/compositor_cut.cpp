// Preloaded into the game by compositor_cut.sh: ends the compositor at the
// worst moment for the game and tells what the game did afterwards. Once the
// file COMPOSITOR_CUT_ARMED exists, the compositor COMPOSITOR_CUT_PID is
// killed, and the call goes on only once it has gone (its sockets closed):
//   COMPOSITOR_CUT_AT=pump: just as the game pumps its events;
//   COMPOSITOR_CUT_AT=slide: just after a frame of a slide has gone to the
//   window (a second frame with no pump since the first). On Wayland the
//   game's frames go as a texture through SDL's renderer.
// The file COMPOSITOR_CUT_REPORT takes a line "cut", then one line "present"
// for each frame the game presents afterwards.

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct SDL_Window;
struct SDL_Renderer;

template <class Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool cut_done = false;
int presents_since_pump = 0;

void report(const char* line) {
    if (FILE* out = std::fopen(setting("COMPOSITOR_CUT_REPORT"), "a")) {
        std::fprintf(out, "%s\n", line);
        std::fclose(out);
    }
}

bool armed(const char* at) {
    return !cut_done && std::strcmp(setting("COMPOSITOR_CUT_AT"), at) == 0 &&
           access(setting("COMPOSITOR_CUT_ARMED"), F_OK) == 0;
}

// A process that has ended, a zombie or reaped, has closed its sockets.
bool gone(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* stat = std::fopen(path, "r");
    if (stat == nullptr) return true;
    char line[512] = "";
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* after_name = read ? std::strrchr(line, ')') : nullptr;
    return after_name == nullptr || after_name[1] == '\0' || after_name[2] == 'Z';
}

void cut() {
    cut_done = true;
    const pid_t compositor = static_cast<pid_t>(std::atoi(setting("COMPOSITOR_CUT_PID")));
    if (compositor <= 0) {
        report("no compositor to cut: COMPOSITOR_CUT_PID is not set");
        return;
    }
    kill(compositor, SIGKILL);
    const timespec pause{0, 1000000};
    while (!gone(compositor)) nanosleep(&pause, nullptr);
    report("cut");
}

}  // namespace

extern "C" {

void SDL_PumpEvents() {
    presents_since_pump = 0;
    if (armed("pump")) cut();
    next<void (*)()>("SDL_PumpEvents")();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    if (cut_done) report("present");
    const int result = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface")(window);
    if (++presents_since_pump >= 2 && armed("slide")) cut();
    return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (cut_done) report("present");
    next<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
    if (++presents_since_pump >= 2 && armed("slide")) cut();
}
}
