// The slide's pacing and the delay from a key to the first frame of motion,
// on the dummy driver, timed as each frame goes to the window through the
// game's present watch.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "board/constants.h"
#include "board/map.h"
#include "game/main_loop.h"
#include "game/process_wide.h"
#include "sprites/frame_timer.h"
#include "tests/counted_window.h"

namespace {

constexpr double PERIOD = 1.0 / SLIDE_FPS;
constexpr std::size_t SLIDES = 16;
// Between a player's keys the loop draws and presents without pause.
constexpr double IDLE_SECONDS = 0.05;

// From the start-up board these arrows turn tiles 11, 12 and 15 round the
// bottom-right corner; twelve of them would bring the solved board back.
constexpr std::array<SDL_Keycode, 4> CORNER_ROUND{SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};

std::vector<double> presents;
void note_present() { presents.push_back(now()); }

struct Slide {
    double input_to_motion = 0;  // key queued to the first slide frame presented
    double total = 0;            // first slide frame to the loop's own present after it
    std::vector<double> periods;
};

// One pass of the main loop with the key queued: the slide's presents, then
// the loop's own, which follows the slide's return at once.
bool timed_slide(SDL_Keycode key, std::size_t frames, Slide& slide) {
    for (const double until = now() + IDLE_SECONDS; now() < until;) main_loop_iteration();
    presents.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    const double queued = now();
    main_loop_iteration();
    if (presents.size() != frames + 1) return false;
    slide.input_to_motion = presents.front() - queued;
    slide.total = presents.back() - presents.front();
    for (std::size_t k = 1; k < presents.size(); ++k) slide.periods.push_back(presents[k] - presents[k - 1]);
    return true;
}

}  // namespace

void slide_rows(const std::string& where) {
    const std::size_t frames = frames_of_one_cell();
    const double ideal = static_cast<double>(frames) * PERIOD;
    present_watch = note_present;
    std::vector<Slide> slides;
    for (std::size_t i = 0; i < SLIDES; ++i) {
        if (i % 8 == 0) {
            game_map->values = COMPLETE;
            game_map->set_piece();
        }
        if (Slide slide; timed_slide(CORNER_ROUND[i % 4], frames, slide)) slides.push_back(std::move(slide));
    }
    present_watch = nullptr;
    const std::string frames_text = std::to_string(frames);
    const std::string figure = "One slide of one cell: " + frames_text + " frames, first to the next scene";
    const std::string ideal_text = format_ms(ideal) + " (" + frames_text + " × 1/60 s)";
    const std::string missed =
        slides.size() == SLIDES
            ? ""
            : "; " + std::to_string(SLIDES - slides.size()) + " of " + std::to_string(SLIDES) +
                  " not taken: a key moved no tile, or its slide was not " + frames_text + " frames";
    if (slides.empty()) {
        print_row({figure + " (" + where + ")", "not measured", ideal_text, "—", "within 1 %",
                   "not measured" + missed});
        return;
    }
    const std::string of = " (" + where + ", median of " + std::to_string(slides.size()) + ")";

    std::vector<double> totals, periods, waits;
    for (const Slide& s : slides) {
        totals.push_back(s.total);
        periods.insert(periods.end(), s.periods.begin(), s.periods.end());
        waits.push_back(s.input_to_motion);
    }
    const double total = median(totals);
    print_row({figure + of, format_ms(total), ideal_text, format_ratio4(total / ideal), "within 1 %",
               (std::abs(total / ideal - 1) <= 0.01 ? "yes" : "NO") + missed});
    const auto [shortest, longest] = std::minmax_element(periods.begin(), periods.end());
    // The watch reads the clock a moment after the timer lets a frame go; a
    // busy machine may stretch that moment for one frame more than for the
    // next, as the game's own tests allow. Frames 16 ms apart, 62.5 a second,
    // are still early.
    const double shortest_allowed = PERIOD - 0.0006;
    auto count = [&](auto test) {
        return std::to_string(std::count_if(periods.begin(), periods.end(), test));
    };
    const std::string of_all = " of " + std::to_string(periods.size());
    const std::string early = count([&](double p) { return p < shortest_allowed; });
    print_row({"  shortest frame, present to present", format_ms(*shortest),
               format_ms(shortest_allowed) + " (1/60 s − 0.6 ms)", format_ratio(*shortest / shortest_allowed),
               "≥ floor",
               (early == "0" ? "yes; " : "NO; ") + early + of_all + " frames early, " +
                   count([](double p) { return p < PERIOD - 0.001; }) + " by more than 1 ms"});
    print_row({"  longest frame, present to present", format_ms(*longest), format_ms(PERIOD) + " (1/60 s)",
               format_ratio(*longest / PERIOD), "report",
               count([](double p) { return p > PERIOD + 0.001; }) + of_all + " over by more than 1 ms"});
    const double worst = *std::max_element(waits.begin(), waits.end());
    const double wait = median(waits);
    print_row({"  input to motion: key queued to the first slide frame presented, loop running",
               format_us(wait) + " / worst " + format_us(worst), "—", "—", "≤ 1 ms",
               worst <= 0.001  ? "yes"
               : wait <= 0.001 ? "median yes, worst NO"
                               : "NO"});
}
