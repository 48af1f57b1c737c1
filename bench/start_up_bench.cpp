// Start-up in a fresh process, step by step: which step the player waits
// for longest, and which holds the memory.

#include <algorithm>

#include "bench/benches.h"
#include "bench/taps.h"
#include "game/input.h"
#include "game/startup.h"
#include "game/world.h"

void start_up_rows() {
    const long heap_before = heap_in_use();
    const long resident_before = resident_set();
    start_tapping_start_up();
    const double begin = now_seconds();
    start_up();
    const double end = now_seconds();
    // The end is read before the taps stop, so that closing the sound step is not part of the
    // whole.
    const Start_up_taps taps = stop_tapping_start_up();
    // The first frame is one pass of the main loop, timed once the taps are off, so none of its
    // calls is booked to a step.
    const double first_begin = now_seconds();
    main_loop_iteration();
    const double first_end = now_seconds();

    const double whole = end - begin;
    double booked = 0;
    std::size_t slowest = 0;
    for (std::size_t s = 0; s < STEP_COUNT; ++s) {
        booked += taps.steps[s].seconds;
        // Strictly greater, so on a tie the earlier step is named.
        if (taps.steps[s].seconds > taps.steps[slowest].seconds) slowest = s;
    }
    print_row({"start_up() in-process (Xvfb, dummy audio)", format_ms(whole), "—", "—", "report",
               "heap +" + format_kib(heap_in_use() - heap_before) + ", resident +" +
                   format_mib(resident_set() - resident_before)});
    // A step that saw no call still gets its row, with 0 calls.
    for (std::size_t s = 0; s < STEP_COUNT; ++s) {
        const Step_cost& cost = taps.steps[s];
        const std::string calls = std::to_string(cost.calls) + (cost.calls == 1 ? " call" : " calls");
        print_row({"  step: " + std::string(step_name(static_cast<Step>(s))) + " (" + calls + ")",
                   format_ms(cost.seconds), "—", format_percent(cost.seconds / whole) + " of start_up()",
                   "report",
                   "heap +" + format_kib(cost.heap_bytes) + ", resident +" +
                       format_kib(cost.resident_bytes)});
    }
    // The taps' own readings fall inside the whole but belong to no step, so they are taken off
    // too: 200 ms with 150 booked and 2 of bookkeeping leaves 48.
    const double rest = whole - booked - taps.bookkeeping_seconds;
    // The sound step is closed a moment after `end` is read, so the rest can fall below zero; it
    // is then shown as 0.
    print_row({"  step: the game's own work between the calls", format_ms(std::max(0.0, rest)), "—",
               format_percent(std::max(0.0, rest) / whole) + " of start_up()", "report", ""});
    print_row({"  slowest step", step_name(static_cast<Step>(slowest)), "—",
               format_percent(taps.steps[slowest].seconds / whole) + " of start_up()", "named", ""});
    print_row({"First frame drawn + presented (in-process, Xvfb)", format_ms(first_end - first_begin),
               "—", "—", "report", ""});
}
