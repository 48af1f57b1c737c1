// A frame timer that never waits: linked in place of the real one, so that a
// fuzzer plays thousands of slides a second.
#include "sprites/frame_timer.h"

Frame_timer::Frame_timer() = default;

// Every frame is due at once, the first as every later one; the times kept
// are only counted.
void Frame_timer::wait_frame() {
    started_ = true;
    start_ = released_ = ++frames_;
}

void Frame_timer::frame_shown() { shown_ = last_present_ = quickest_present_ = frames_; }
