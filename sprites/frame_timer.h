#pragma once
// Paces a slide at no more than 60 frames per second.

#include <cstdint>

constexpr int SLIDE_FPS = 60;

class Frame_timer {
public:
    Frame_timer();
    // Returns when the next frame is due, to be presented at once. Frame k
    // of a slide is due k/60 s after its first, so that the cost of
    // presenting never adds up over a slide; and late enough that it shows
    // a full 1/60 s after the frame before was shown, so that a present
    // that ran late never lets the next follow it early. The first call
    // returns at once.
    void wait_frame();
    // The frame is on the screen now: its present has returned.
    void frame_shown();

private:
    std::uint64_t start_ = 0;
    std::uint64_t released_ = 0;  // when the last frame went to be presented
    std::uint64_t shown_ = 0;     // when it was on the screen
    std::uint64_t last_present_ = 0;  // how long the last present took
    std::uint64_t quickest_present_ = 0;
    std::uint64_t frames_ = 0;
    bool started_ = false;
};
