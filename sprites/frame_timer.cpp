#include "sprites/frame_timer.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace {

// Sleeping is coarse; the last stretch is spun on the performance counter.
constexpr double SPIN_SECONDS = 0.002;

// How much of a present's cost a frame may count on ahead: a little over the
// last present's, so that a steady cost never delays the schedule, and not
// much over the quickest, so that after a slow present the next frame still
// keeps its distance.
constexpr double NEAR_LAST_SECONDS = 0.00005;
constexpr double NEAR_QUICKEST_SECONDS = 0.0005;
// And never more than this: the window system may have drawn the frame before
// at any moment of its present, even the last, and this one may be drawn as
// soon as it goes; it still comes over 16 ms after that one.
constexpr double MOST_LEAD_SECONDS = 0.0006;

}  // namespace

Frame_timer::Frame_timer() = default;

void Frame_timer::wait_frame() {
    if (!started_) {
        started_ = true;
        start_ = released_ = shown_ = SDL_GetPerformanceCounter();
        quickest_present_ = last_present_ = std::numeric_limits<std::uint64_t>::max() / 2;
        return;
    }
    // 16 ms waits would run at 62.5 fps; count on the performance counter so
    // that a slide never beats 60. Rounding up keeps every period a full one.
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t period = (freq + SLIDE_FPS - 1) / SLIDE_FPS;
    ++frames_;
    const std::uint64_t on_time = start_ + (frames_ * freq + SLIDE_FPS - 1) / SLIDE_FPS;
    // Released that much before a full period after the last frame was
    // shown, this one shows about a period after it.
    const auto seconds = [freq](double s) { return static_cast<std::uint64_t>(s * static_cast<double>(freq)); };
    const std::uint64_t lead = std::min({last_present_ + seconds(NEAR_LAST_SECONDS),
                                         quickest_present_ + seconds(NEAR_QUICKEST_SECONDS),
                                         seconds(MOST_LEAD_SECONDS)});
    const std::uint64_t after_last = shown_ + period - lead;
    const std::uint64_t deadline = std::max(on_time, after_last);
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) {
            released_ = now;
            return;
        }
        const double left = static_cast<double>(deadline - now) / static_cast<double>(freq);
        if (left > SPIN_SECONDS) SDL_Delay(static_cast<Uint32>((left - SPIN_SECONDS) * 1000));
    }
}

void Frame_timer::frame_shown() {
    shown_ = SDL_GetPerformanceCounter();
    last_present_ = shown_ - released_;
    quickest_present_ = std::min(quickest_present_, last_present_);
}
