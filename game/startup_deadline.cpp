#include "game/startup_deadline.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>

namespace {

// What the line says for each step, in the order of Startup_step.
const std::string seconds = std::to_string(STARTUP_DEADLINE_SECONDS) + " s";
const std::string step_lines[] = {
    "velkari: the display did not open the window within " + seconds + "\n",
    "velkari: the sound server did not answer within " + seconds +
        " (to play without sound: SDL_AUDIODRIVER=dummy)\n",
    "velkari: the game's pictures and fonts did not load within " + seconds + "\n",
};

std::atomic<int> current_step{0};
timer_t timer{};
bool armed = false;
double wall_at_start = 0;
double cpu_at_start = 0;

double seconds_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void arm_in(double after) {
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(after);
    when.it_value.tv_nsec = static_cast<long>((after - static_cast<double>(when.it_value.tv_sec)) * 1e9);
    timer_settime(timer, 0, &when, nullptr);
}

// The timer's signal: the main thread is held inside a library, so this
// touches nothing it may hold, only calls safe in a signal handler. Time
// spent working does not count: while start-up works, the timer is set
// again for the waiting it has left.
void on_deadline(int) {
    const double wall = seconds_on(CLOCK_MONOTONIC) - wall_at_start;
    const double waited = wall - (seconds_on(CLOCK_PROCESS_CPUTIME_ID) - cpu_at_start);
    if (waited < STARTUP_DEADLINE_SECONDS && wall < STARTUP_LIMIT_SECONDS) {
        const double left = STARTUP_DEADLINE_SECONDS - waited;
        arm_in(left < 0.1 ? 0.1 : left);
        return;
    }
    const std::string& line = step_lines[current_step];
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

}  // namespace

// A timer and its signal, not a thread: start-up stays the game's one thread.
void start_startup_deadline() {
    struct sigaction action{};
    action.sa_handler = on_deadline;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGRTMIN, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGRTMIN;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return;
    armed = true;
    wall_at_start = seconds_on(CLOCK_MONOTONIC);
    cpu_at_start = seconds_on(CLOCK_PROCESS_CPUTIME_ID);
    arm_in(STARTUP_DEADLINE_SECONDS);
}

void enter_startup_step(Startup_step step) { current_step = static_cast<int>(step); }

void end_startup_deadline() {
    if (!armed) return;
    armed = false;
    timer_delete(timer);
}
