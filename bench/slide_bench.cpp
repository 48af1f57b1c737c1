// The slide's pacing and the delay from a key to the first frame of motion,
// timed at the game's own presents through its present watch.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "board/map.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/world.h"
#include "sprites/frame_timer.h"

namespace {

constexpr std::size_t SLIDE_FRAMES = 33;  // 100 px at 0.15 of the rest per frame
constexpr double PERIOD = 1.0 / SLIDE_FPS;
constexpr double IDEAL_SLIDE = static_cast<double>(SLIDE_FRAMES) * PERIOD;
constexpr int SLIDES = 16;
// Between a player's keys the loop draws and presents without pause.
constexpr double IDLE_SECONDS = 0.05;

// From the start-up board these arrows turn tiles 11, 12 and 15 round the
// bottom-right corner; twelve of them would bring the solved board back.
constexpr std::array<SDL_Keycode, 4> CORNER_ROUND{SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<double> presents;
void note_present() { presents.push_back(now()); }

struct Slide {
    double input_to_motion = 0;  // key queued to the first slide frame presented
    double total = 0;            // first slide frame to the loop's own present after it
    std::vector<double> periods;
};

// One pass of the main loop with the key queued: the slide's 33 presents,
// then the loop's own, which follows the slide's return at once.
bool timed_slide(SDL_Keycode key, Slide& slide) {
    for (const double until = now() + IDLE_SECONDS; now() < until;) main_loop_iteration();
    presents.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    const double queued = now();
    main_loop_iteration();
    if (presents.size() != SLIDE_FRAMES + 1) return false;
    slide.input_to_motion = presents.front() - queued;
    slide.total = presents.back() - presents.front();
    for (std::size_t k = 1; k < presents.size(); ++k) slide.periods.push_back(presents[k] - presents[k - 1]);
    return true;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

void slide_rows() {
    present_watch = note_present;
    std::vector<Slide> slides(SLIDES);
    for (int i = 0; i < SLIDES; ++i) {
        if (i % 8 == 0) {
            game_map->values = COMPLETE;
            game_map->set_piece();
        }
        if (!timed_slide(CORNER_ROUND[i % 4], slides[i])) {
            present_watch = nullptr;
            print_row({"One slide of 100 px", "a key moved no tile, or the slide was not 33 frames", "", "",
                       "", "NOT MEASURED"});
            return;
        }
    }
    present_watch = nullptr;

    std::vector<double> totals, periods, waits;
    for (const Slide& s : slides) {
        totals.push_back(s.total);
        periods.insert(periods.end(), s.periods.begin(), s.periods.end());
        waits.push_back(s.input_to_motion);
    }
    const double total = median_of(totals);
    const std::string of = " of " + std::to_string(SLIDES) + ")";
    print_row({"One slide of 100 px: 33 frames, first to the next scene (median" + of, format_ms(total),
               format_ms(IDEAL_SLIDE) + " (33 × 1/60 s)", format_ratio4(total / IDEAL_SLIDE), "within 1 %",
               std::abs(total / IDEAL_SLIDE - 1) <= 0.01 ? "yes" : "NO"});
    const double shortest = *std::min_element(periods.begin(), periods.end());
    const double longest = *std::max_element(periods.begin(), periods.end());
    // The timer waits on the performance counter; 0.1 ms is its margin.
    const double shortest_allowed = PERIOD - 0.0001;
    print_row({"  shortest frame, present to present", format_ms(shortest),
               format_ms(shortest_allowed) + " (1/60 s − 0.1 ms)", format_ratio(shortest / shortest_allowed),
               "≥ floor", shortest >= shortest_allowed ? "yes" : "NO: a frame came early"});
    const long late = std::count_if(periods.begin(), periods.end(), [](double p) { return p > PERIOD + 0.001; });
    print_row({"  longest frame, present to present", format_ms(longest), format_ms(PERIOD) + " (1/60 s)",
               format_ratio(longest / PERIOD), "report",
               std::to_string(late) + " of " + std::to_string(periods.size()) + " frames over by more than 1 ms"});
    const double wait = median_of(waits);
    const double worst = *std::max_element(waits.begin(), waits.end());
    print_row({"Input to motion: key queued to first slide frame presented, loop running (median / worst" + of,
               format_us(wait) + " / " + format_us(worst), "—", "—", "≤ 1 ms",
               worst <= 0.001 ? "yes" : wait <= 0.001 ? "median yes, worst NO" : "NO"});
}
