#pragma once
// Paces a slide at no more than 60 frames per second.

#include <cstdint>

constexpr int SLIDE_FPS = 60;

class Frame_timer {
public:
    Frame_timer();
    // Returns when the next frame is due, to be presented at once. Frame k
    // of a slide is due k/60 s after its first, so that the cost of
    // presenting never adds up over a slide, and never sooner than 1/60 s
    // after the frame before, so that a late frame never lets the next show
    // early. The first call returns at once.
    void wait_frame();

private:
    std::uint64_t start_ = 0;
    std::uint64_t last_ = 0;
    std::uint64_t frames_ = 0;
    bool started_ = false;
};
