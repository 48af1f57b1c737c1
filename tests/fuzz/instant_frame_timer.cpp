// A frame timer that never waits: linked in place of the real one, so that a
// fuzzer plays thousands of slides a second.
#include "sprites/frame_timer.h"

Frame_timer::Frame_timer() : clock_{nullptr, nullptr, 1} {}

Frame_timer::Frame_timer(const Frame_clock& clock) : clock_{clock} {}

// Every frame is due at once, the first as every later one; the time kept is
// only counted.
void Frame_timer::wait_frame() {
    started_ = true;
    ++released_;
}
