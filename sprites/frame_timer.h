#pragma once
// A slide runs at most 60 frames a second.

#include <cstdint>

constexpr int SLIDE_FPS = 60;

// Where a frame timer reads the time and how it sleeps: the game's reads
// SDL's performance counter, a test's may run a clock of its own.
struct Frame_clock {
    std::uint64_t (*now)();
    void (*sleep_ms)(std::uint32_t ms);
    std::uint64_t ticks_per_second;
};

class Frame_timer {
public:
    Frame_timer();  // on SDL's performance counter
    explicit Frame_timer(const Frame_clock& clock);
    // Returns when the next frame may go up, to be presented at once. Frame k
    // of a slide goes at its start + k/60 s, so that the cost of presenting
    // never adds up over a slide, and never sooner than 1/60 s after the
    // frame before went, so that frames behind a slow present do not catch
    // up in a burst. The first call returns at once.
    void wait_frame();

private:
    Frame_clock clock_;
    std::uint64_t released_ = 0;  // when the last frame was let go
    bool started_ = false;
};
