#include "sprites/frame_timer.h"

#include <SDL.h>

namespace {

std::uint64_t performance_now() { return SDL_GetPerformanceCounter(); }
void sdl_sleep(std::uint32_t ms) { SDL_Delay(ms); }

}  // namespace

Frame_timer::Frame_timer() : clock_{performance_now, sdl_sleep, SDL_GetPerformanceFrequency()} {}

Frame_timer::Frame_timer(const Frame_clock& clock) : clock_{clock} {}

void Frame_timer::wait_frame() {
    if (!started_) {
        started_ = true;
        released_ = clock_.now();
        return;
    }
    // 16 ms waits would run at 62.5 fps; count in the clock's own ticks, and
    // round up, so that a slide never beats 60.
    const std::uint64_t freq = clock_.ticks_per_second;
    const std::uint64_t period = (freq + SLIDE_FPS - 1) / SLIDE_FPS;
    // The frame before went no sooner than its own time, so a period after it
    // is never before this frame's: frame k goes at k/60 s while every frame
    // is on time, and a late one shifts the frames behind it, never bunches them.
    const std::uint64_t deadline = released_ + period;
    // Whole milliseconds are slept and the rest is spun: a frame let go late
    // holds back every frame behind it.
    for (;;) {
        const std::uint64_t now = clock_.now();
        if (now >= deadline) {
            released_ = now;
            return;
        }
        const std::uint64_t left_ms = (deadline - now) * 1000 / freq;
        if (left_ms > 0) clock_.sleep_ms(static_cast<std::uint32_t>(left_ms));
    }
}
