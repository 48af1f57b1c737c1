#include "sprites/frame_timer.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Sleeping is coarse; the last stretch is spun on the performance counter.
constexpr double SPIN_SECONDS = 0.002;

}  // namespace

Frame_timer::Frame_timer() = default;

void Frame_timer::wait_frame() {
    if (!started_) {
        started_ = true;
        start_ = last_ = SDL_GetPerformanceCounter();
        return;
    }
    // 16 ms waits would run at 62.5 fps; count on the performance counter so
    // that a slide never beats 60. Rounding up keeps every period a full one.
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    ++frames_;
    const std::uint64_t on_time = start_ + (frames_ * freq + SLIDE_FPS - 1) / SLIDE_FPS;
    const std::uint64_t after_last = last_ + (freq + SLIDE_FPS - 1) / SLIDE_FPS;
    const std::uint64_t deadline = std::max(on_time, after_last);
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) {
            last_ = now;
            return;
        }
        const double left = static_cast<double>(deadline - now) / static_cast<double>(freq);
        if (left > SPIN_SECONDS) SDL_Delay(static_cast<Uint32>((left - SPIN_SECONDS) * 1000));
    }
}
