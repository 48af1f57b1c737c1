#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "game/main_loop.h"
#include "game/quit_signal.h"
#include "game/say.h"
#include "game/startup.h"
#include "game/startup_deadline.h"
#include "game/trace_output.h"
#include "sprites/startup_error.h"

namespace {

// Started with standard input, output or error closed, the next file the
// game opened would take its number: the display's connection or a save
// would then receive the traces and reports. Each closed one is held by
// /dev/null, which takes the lowest free number.
void hold_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

}  // namespace

int main(int, char**) {
    hold_standard_streams();
    // Three plain boxes need no OpenGL: without this GTK brings up the whole
    // GL stack with the first box, tens of MiB and a visible delay. A player
    // who has set GDK_GL keeps their choice. Set while this is the only
    // thread: the environment is no place for races.
    setenv("GDK_GL", "disable", 0);
    // A launcher's startup id is for the first window to answer; the game
    // window's library does not, and GTK would take it out of the
    // environment with the first box, beside the library's threads.
    unsetenv("DESKTOP_STARTUP_ID");
    // The traces are best effort: a reader of standard output that has gone
    // must not take the game in progress with it.
    std::signal(SIGPIPE, SIG_IGN);
    listen_for_quit_signals();
    start_startup_deadline();
    try {
        start_up();
    } catch (const Startup_error& error) {
        end_startup_deadline();
        say(error.what());
        shut_down();
        return 1;
    }
    run_main_loop();
    start_quit_grace();
    if (shut_down()) end_quit_grace();
    // What a slow reader has not taken yet goes if it fits now; the rest is dropped.
    send_queued(standard_output_traces());
    return 0;
}
