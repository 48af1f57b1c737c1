#pragma once
// Paces a slide at no more than 60 frames per second.

#include <cstdint>

constexpr int SLIDE_FPS = 60;

class Frame_timer {
public:
    Frame_timer();
    // Returns once a full frame period has passed since the last frame was
    // shown. The first call returns at once: a slide's first frame shows
    // without delay.
    void wait_frame();
    // The frame is on the screen now. Periods count from here, so a present
    // that ran late never lets the frame after it show early.
    void frame_shown();

private:
    std::uint64_t last_ = 0;
    bool started_ = false;
};
