#include "game/main_loop.h"

#include "game/input.h"
#include "game/lost_display.h"
#include "game/process_wide.h"
#include "game/quit_signal.h"
#include "game/startup_deadline.h"
#include "game/trace_output.h"

namespace {

// A quit signal becomes the window's close once, in the batch it came in.
void post_quit_for_signal() {
    static bool posted = false;
    if (posted || !quit_signal_heard()) return;
    posted = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

std::vector<SDL_Event> take_event_batch() {
    // On Wayland a pump on a lost connection spins for ever, and one that
    // finds it lost takes it for the window's close.
    end_if_display_lost();
    SDL_PumpEvents();
    end_if_display_lost();
    post_quit_for_signal();
    std::vector<SDL_Event> batch;
    constexpr int chunk = 64;
    for (;;) {
        const std::size_t had = batch.size();
        batch.resize(had + chunk);
        const int got = SDL_PeepEvents(batch.data() + had, chunk, SDL_GETEVENT, SDL_FIRSTEVENT,
                                       SDL_LASTEVENT);
        batch.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < chunk) break;
    }
    return batch;
}

void main_loop_iteration() {
    draw_scene();
    // The first frame is up: what the batch does from here (a box the
    // player keeps open) is play, not start-up.
    end_startup_deadline();
    for (const SDL_Event& event : take_event_batch()) handle_event(event);
    present();
    // Traces a slow reader could not take wait no longer than it does.
    send_queued(standard_output_traces());
}

void run_main_loop() {
    while (running) main_loop_iteration();
}
