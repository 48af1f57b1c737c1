// Under an X server, in a fresh process: start_up() as a whole, the game's
// own work in it (the same public calls again, once the libraries are up),
// what making fifteen tiles of their own costs, and the idle main loop.

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <fstream>
#include <random>
#include <string>

#include "bench/benches.h"
#include "board/map.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/message.h"
#include "game/startup.h"
#include "game/world.h"
#include "sprites/image.h"
#include "sprites/sound.h"
#include "sprites/text.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class Work>
double seconds_of(Work work) {
    const double start = now();
    work();
    return now() - start;
}

// Best of a few rounds: the work itself, without the host's interruptions.
template <class Work>
double best_of(int rounds, Work work) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) best = std::min(best, seconds_of(work));
    return best;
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
    const double first_frame = seconds_of([] {
        draw_scene();
        present();
    });
    print_row({"start_up() in-process, cold (Xvfb, dummy audio)", format_ms(start_up_time), "—", "—", "report",
               "then its first frame drawn + presented " + format_ms(first_frame)});

    constexpr int ROUNDS = 5;
    const double own = best_of(ROUNDS, [] {
        Map map;
        map.compose_tiles_on_black(screen->format->format);
        const Surface_ptr frame = load_image("frame.png");
        Message message({70, 445});
        message.set_string("0");
        std::mt19937 cosmetic{1};
        benchmark::DoNotOptimize(slide_sound_samples(draw_slide_noise(cosmetic)));
    });
    print_row({"  the game's own work: fonts, images, numbers, sound (once the libraries are up, best of 5)",
               format_ms(own), "—", format_percent(own / start_up_time) + " of start_up()", "report", ""});

    const double loads = best_of(ROUNDS, [] {
        for (int k = 0; k < TILE_COUNT; ++k) benchmark::DoNotOptimize(load_image(PIECE_IMAGE));
    });
    const double fonts = best_of(ROUNDS, [] {
        for (int k = 0; k < TILE_COUNT; ++k) benchmark::DoNotOptimize(open_default_font(100));
    });
    const double numbers = best_of(ROUNDS, [] {
        Piece piece(PIECE_IMAGE, {0, 0});
        for (int k = 1; k <= TILE_COUNT; ++k) {
            piece.create(k);
            piece.compose_on_black(screen->format->format);
        }
    });
    print_row({"  ↳ fifteen loads of the tile image, one per tile", format_ms(loads),
               format_ms(loads / TILE_COUNT) + " (one load)", "—", "report",
               "fifteen fonts " + format_ms(fonts) + " (one " + format_ms(fonts / TILE_COUNT) +
                   "); fifteen numbers drawn and composed " + format_ms(numbers)});

    // The loop never waits: it draws and presents as often as it can.
    constexpr double IDLE_SECONDS = 2.0;
    const char* xvfb = std::getenv("XVFB_PID");
    const int presents_before = present_count;
    const double cpu_before = cpu_now();
    const double xvfb_before = xvfb ? cpu_of(xvfb) : 0;
    const double begun = now();
    while (now() - begun < IDLE_SECONDS) main_loop_iteration();
    const double wall = now() - begun;
    const double fps = (present_count - presents_before) / wall;
    const double cpu = (cpu_now() - cpu_before) / wall;
    std::string note = "the game's process " + format_percent(cpu) + " of one core";
    if (xvfb) note += ", the X server " + format_percent((cpu_of(xvfb) - xvfb_before) / wall);
    print_row({"Idle loop under Xvfb: frames per second, nothing changing", format_count(fps, "fps"), "—",
               "—", "report", note + " (the loop draws and presents without a pause)"});
}
