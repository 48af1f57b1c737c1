#include "game/quit_signal.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t heard = 0;

// No destructor runs: the game may be anywhere, a save's rename included,
// which leaves the old record or the new one whole.
void end_now(int) { _exit(0); }

void arm_grace(double seconds) {
    itimerval grace{};
    grace.it_value.tv_sec = static_cast<time_t>(seconds);
    grace.it_value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(grace.it_value.tv_sec)) * 1e6);
    setitimer(ITIMER_REAL, &grace, nullptr);
}

void note_quit_signal(int) {
    if (heard != 0) end_now(0);
    heard = 1;
    arm_grace(QUIT_GRACE_SECONDS);
}

}  // namespace

void listen_for_quit_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // A slow call that the signal cuts short goes on by itself; should it
    // never return, the grace timer ends the game all the same.
    action.sa_flags = SA_RESTART;
    action.sa_handler = end_now;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = note_quit_signal;
    // A second quit signal in the handler's own run still ends the game.
    action.sa_flags = SA_RESTART | SA_NODEFER;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool quit_signal_heard() { return heard != 0; }

void start_quit_grace() {
    if (heard == 0) arm_grace(QUIT_GRACE_SECONDS);
}

void end_quit_grace() {
    if (heard == 0) arm_grace(0);
}
