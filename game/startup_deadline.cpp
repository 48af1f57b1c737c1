#include "game/startup_deadline.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr std::chrono::milliseconds LOOK{100};

// What the line says for each step, in the order of Startup_step.
const std::string seconds = std::to_string(STARTUP_DEADLINE_SECONDS) + " s";
const std::string step_lines[] = {
    "velkari: the display did not open the window within " + seconds + "\n",
    "velkari: the sound server did not answer within " + seconds +
        " (to play without sound: SDL_AUDIODRIVER=dummy)\n",
    "velkari: the game's pictures and fonts did not load within " + seconds + "\n",
};

std::atomic<int> current_step{0};
std::mutex lock;
std::condition_variable wake;
bool ended = false;  // under lock
std::thread watch;

double cpu_seconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void watch_startup() {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_at_start = cpu_seconds();
    std::unique_lock held(lock);
    while (!wake.wait_for(held, LOOK, [] { return ended; })) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double waited = wall - (cpu_seconds() - cpu_at_start);
        if (waited < STARTUP_DEADLINE_SECONDS && wall < STARTUP_LIMIT_SECONDS) continue;
        // The main thread is held inside a library: end from here, touching
        // nothing it may hold.
        const std::string& line = step_lines[current_step];
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
        _exit(1);
    }
}

}  // namespace

void start_startup_deadline() { watch = std::thread(watch_startup); }

void enter_startup_step(Startup_step step) { current_step = static_cast<int>(step); }

void end_startup_deadline() {
    if (!watch.joinable()) return;
    {
        const std::lock_guard held(lock);
        ended = true;
    }
    wake.notify_all();
    watch.join();
}
