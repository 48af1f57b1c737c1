// The slide's pacing and the delay from a key to the first frame of motion,
// read from the moments the real game called its presents and they returned.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "bench/taps.h"
#include "board/map.h"
#include "game/input.h"
#include "game/world.h"
#include "sprites/frame_timer.h"

namespace {

constexpr std::size_t SLIDE_FRAMES = 33;  // 100 px at 0.15 of the rest per frame
constexpr double PERIOD = 1.0 / SLIDE_FPS;
constexpr double IDEAL_SLIDE = static_cast<double>(SLIDE_FRAMES) * PERIOD;
constexpr double SHORTEST_ALLOWED = PERIOD - 0.0001;

// From the start-up board these four arrows turn tiles 11, 12 and 15 round
// the bottom-right corner; the board would come back solved, and show its
// box, only after twelve.
constexpr std::array<SDL_Keycode, 4> CORNER_ROUND{SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};
constexpr int SLIDES = 24;
constexpr int SLIDES_PER_ROUND = 8;

void back_to_start_up_board() {
    game_map->values = COMPLETE;
    game_map->counter = 0;
    game_map->back_num = 0;
    game_map->set_piece();
}

void push_key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

struct Slide {
    bool loop_idled = false;        // the loop ran on its own before the key
    double input_to_motion = 0;     // from the key queued to the first present's return
    double batch_to_motion = 0;     // from the loop taking the key in its batch
    double total = 0;               // first present to the slide's return
    std::vector<double> periods;    // each of the 33 frames, present call to the next
    std::vector<double> periods_by_return;  // the same, from the presents' returns
    std::vector<double> present_takes;      // each present, call to return
    bool whole = false;
};

// Between a player's keys the loop draws and presents without pause; a
// key queued straight after a slide finds the loop's data out of the cache
// instead, after the slide's half second of mostly sleeping.
constexpr double IDLE_SECONDS = 0.03;

// One pass of the main loop with the key queued: its scene, then the slide's
// 33 presents, each after its wait, the wait after the last, and the loop's
// own present. Nothing but the counter's bookkeeping lies between the
// slide's return and that last present call, so the call marks the return.
Slide timed_slide(SDL_Keycode key, bool loop_idles) {
    if (loop_idles)
        for (const double until = now_seconds() + IDLE_SECONDS; now_seconds() < until;) main_loop_iteration();
    start_recording_presents();
    push_key(key);
    const double queued = now_seconds();
    main_loop_iteration();
    stop_recording_presents();
    const std::vector<double>& at = recorded_presents();
    const std::vector<double>& called = recorded_present_calls();
    Slide slide;
    slide.loop_idled = loop_idles;
    slide.whole = at.size() == SLIDE_FRAMES + 1 && called.size() == SLIDE_FRAMES + 1;
    if (!slide.whole) return slide;
    const double returned = called[SLIDE_FRAMES];
    slide.total = returned - called.front();
    for (std::size_t k = 1; k <= SLIDE_FRAMES; ++k) {
        slide.periods.push_back(called[k] - called[k - 1]);
        slide.periods_by_return.push_back((k < SLIDE_FRAMES ? at[k] : returned) - at[k - 1]);
        slide.present_takes.push_back(at[k - 1] - called[k - 1]);
    }
    slide.input_to_motion = at.front() - queued;
    slide.batch_to_motion = at.front() - recorded_batch_taken();
    return slide;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> each(const std::vector<Slide>& slides, double Slide::*figure) {
    std::vector<double> all;
    for (const Slide& s : slides) all.push_back(s.*figure);
    return all;
}

std::vector<double> joined(const std::vector<Slide>& slides, std::vector<double> Slide::*figures) {
    std::vector<double> all;
    for (const Slide& s : slides) all.insert(all.end(), (s.*figures).begin(), (s.*figures).end());
    return all;
}

void pacing_rows(const std::vector<Slide>& slides) {
    const auto totals = each(slides, &Slide::total);
    const auto periods = joined(slides, &Slide::periods);
    const double total = median_of(totals);
    const double worst = *std::max_element(totals.begin(), totals.end(), [](double a, double b) {
        return std::abs(a - IDEAL_SLIDE) < std::abs(b - IDEAL_SLIDE);
    });
    const auto off_goal = std::count_if(totals.begin(), totals.end(),
                                        [](double t) { return std::abs(t / IDEAL_SLIDE - 1) > 0.01; });
    const auto slides_text = std::to_string(slides.size());
    print_row({"One slide of 100 px: 33 frames, first present to the slide's return (median of " +
                   slides_text + ")",
               format_ms(total), format_ms(IDEAL_SLIDE) + " (33 × 1/60 s)",
               format_ratio4(total / IDEAL_SLIDE), "within 1 %",
               std::string(std::abs(total / IDEAL_SLIDE - 1) <= 0.01 ? "yes" : "NO") + "; worst slide " +
                   format_ms(worst) + ", " + std::to_string(off_goal) + " of " + slides_text +
                   " outside 1 %"});

    const auto below = [](const std::vector<double>& values) {
        return std::count_if(values.begin(), values.end(), [](double v) { return v < SHORTEST_ALLOWED; });
    };
    const double shortest = *std::min_element(periods.begin(), periods.end());
    const long too_short = below(periods);
    const std::string counted = std::to_string(periods.size()) + " (" + slides_text + " slides × 33)";
    print_row({"  shortest frame: one present call to the next, the last to the slide's return",
               format_ms(shortest), format_ms(SHORTEST_ALLOWED) + " (1/60 s − 0.1 ms)",
               format_ratio(shortest / SHORTEST_ALLOWED), "≥ floor",
               std::string(too_short == 0 ? "yes" : "NO") + ": " + std::to_string(too_short) + " of " +
                   counted + " below"});
    const double longest = *std::max_element(periods.begin(), periods.end());
    const long late = std::count_if(periods.begin(), periods.end(),
                                    [](double v) { return v > PERIOD + 0.001; });
    print_row({"  largest frame, the same way", format_ms(longest), format_ms(PERIOD) + " (1/60 s)",
               format_ratio(longest / PERIOD), "report",
               std::to_string(late) + " of " + counted + " more than 1 ms over"});

    // The dummy present does next to no work: one slow to return lost the
    // CPU, and the frame after it looks short when timed from the returns.
    const auto takes = joined(slides, &Slide::present_takes);
    const auto by_return = joined(slides, &Slide::periods_by_return);
    const long stalled = std::count_if(takes.begin(), takes.end(), [](double v) { return v > 0.0001; });
    print_row({"  the presents themselves, call to return (median / longest)",
               format_us(median_of(takes)) + " / " + format_us(*std::max_element(takes.begin(), takes.end())),
               "—", "—", "report",
               std::to_string(stalled) + " of " + std::to_string(takes.size()) +
                   " over 0.1 ms; timed from the returns, " + std::to_string(below(by_return)) +
                   " frames fall below the floor, shortest " +
                   format_ms(*std::min_element(by_return.begin(), by_return.end()))});
}

std::vector<Slide> where_loop(const std::vector<Slide>& slides, bool idled) {
    std::vector<Slide> some;
    for (const Slide& s : slides)
        if (s.loop_idled == idled) some.push_back(s);
    return some;
}

void input_rows(const std::vector<Slide>& all, double frame) {
    const auto slides = where_loop(all, true);
    const auto waits = each(slides, &Slide::input_to_motion);
    const auto batch = each(slides, &Slide::batch_to_motion);
    const double median = median_of(waits);
    const double worst = *std::max_element(waits.begin(), waits.end());
    const long over = std::count_if(waits.begin(), waits.end(), [](double v) { return v > 0.001; });
    std::string met = worst <= 0.001 ? "yes" : median <= 0.001 ? "median yes; " : "NO; ";
    if (over > 0) met += std::to_string(over) + " of " + std::to_string(waits.size()) + " over 1 ms";
    print_row({"Input to motion: key-down queued to first slide frame presented, loop running "
               "(median / worst of " +
                   std::to_string(waits.size()) + ")",
               format_us(median) + " / " + format_us(worst),
               format_us(frame) + " (one slide frame drawn + presented)", format_ratio(median / frame),
               "≤ 1 ms", met});
    print_row({"  of which from the batch taken: dispatch, sound start, first slide frame (median)",
               format_us(median_of(batch)), format_us(frame) + " (the same frame alone)",
               format_ratio(median_of(batch) / frame), "report",
               "the rest is the loop's own scene, drawn before it takes the batch"});

    const auto cold = each(where_loop(all, false), &Slide::input_to_motion);
    print_row({"  the key queued straight after a slide (median / worst of " + std::to_string(cold.size()) +
                   ")",
               format_us(median_of(cold)) + " / " + format_us(*std::max_element(cold.begin(), cold.end())),
               format_us(frame), format_ratio(median_of(cold) / frame), "report",
               "after the slide's sleeps the loop's first scene finds its pixels out of the cache"});
}

}  // namespace

void slide_rows(const Medians& medians) {
    std::vector<Slide> slides;
    for (int i = 0; i < SLIDES; ++i) {
        if (i % SLIDES_PER_ROUND == 0) {
            back_to_start_up_board();
            main_loop_iteration();  // whatever was left in the queue
        }
        slides.push_back(timed_slide(CORNER_ROUND[i % 4], i % 2 == 0));
    }
    if (!std::all_of(slides.begin(), slides.end(), [](const Slide& s) { return s.whole; })) {
        print_row({"One slide of 100 px", "a key moved no tile, or a slide was not 33 frames", "", "", "",
                   "NOT MEASURED"});
        return;
    }
    pacing_rows(slides);
    input_rows(slides, medians.seconds("slide_frame_present"));
}
