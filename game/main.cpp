#include <csignal>
#include <cstdio>

#include "game/dialogs.h"
#include "game/main_loop.h"
#include "game/startup.h"
#include "sprites/startup_error.h"

int main(int, char**) {
    // The traces are best effort: a reader of standard output that has gone
    // must not take the game in progress with it.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        start_up();
    } catch (const Startup_error& error) {
        std::fprintf(stderr, "velkari: %s\n", error.what());
        shut_down();
        return 1;
    }
    // The boxes load behind the first frame, not before it.
    main_loop_iteration();
    prepare_dialogs();
    run_main_loop();
    shut_down();
    return 0;
}
