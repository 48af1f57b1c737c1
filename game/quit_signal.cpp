#include "game/quit_signal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t heard = 0;

void note_quit_signal(int) { heard = 1; }

}  // namespace

void listen_for_quit_signals() {
    struct sigaction action {};
    action.sa_handler = note_quit_signal;
    sigemptyset(&action.sa_mask);
    // A slow call that the signal cuts short goes on by itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool quit_signal_heard() { return heard != 0; }
