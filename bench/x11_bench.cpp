// Under an X server, in a fresh process: start_up() as a whole and its first
// frame, and the idle main loop.

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benches.h"
#include "game/main_loop.h"
#include "game/process_wide.h"
#include "game/startup.h"
#include "tests/counted_window.h"

namespace {

template <class Work>
double seconds_of(Work work) {
    const double start = now();
    work();
    return now() - start;
}

double cpu_now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds of another process so far, from /proc; 0 when unreadable.
double cpu_of(const char* pid) {
    std::ifstream stat(std::string("/proc/") + pid + "/stat");
    std::string field;
    for (int i = 0; i < 13 && stat >> field; ++i) {
    }
    long user = 0, system = 0;
    if (!(stat >> user >> system)) return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

void x11_rows() {
    const double start_up_time = seconds_of([] { start_up(); });
    const double first_frame = seconds_of([] { main_loop_iteration(); });
    print_row({"start_up() in-process, cold (Xvfb, dummy audio)", format_ms(start_up_time), "—", "—",
               "report", "then its first frame drawn, events taken, presented: " + format_ms(first_frame)});

    idle_row("under Xvfb");
}

void idle_row(const std::string& where) {
    // The loop never waits: it draws and presents as often as it can, as
    // far as the window system lets it.
    constexpr double IDLE_SECONDS = 2.0;
    const char* xvfb = std::getenv("SERVER_PID");
    const int presents_before = present_count;
    const double cpu_before = cpu_now();
    const double xvfb_before = xvfb ? cpu_of(xvfb) : 0;
    const double begun = now();
    while (now() - begun < IDLE_SECONDS) main_loop_iteration();
    const double wall = now() - begun;
    std::string note =
        "the game's process " + format_percent((cpu_now() - cpu_before) / wall) + " of one core";
    if (xvfb) note += ", the display server " + format_percent((cpu_of(xvfb) - xvfb_before) / wall);
    print_row({"Idle loop " + where + ": frames per second, nothing changing",
               format_count((present_count - presents_before) / wall, "fps"), "—", "—", "report", note});
}
