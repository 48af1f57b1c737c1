// A frame timer that never waits: linked in place of the real one, so that a
// fuzzer plays thousands of slides a second.
#include "sprites/frame_timer.h"

namespace {

// A clock that only counts its reads.
std::uint64_t reads = 0;
std::uint64_t count_read() { return ++reads; }

}  // namespace

Frame_timer::Frame_timer() : clock_{count_read, nullptr, SLIDE_FPS} {}

Frame_timer::Frame_timer(const Frame_clock& clock) : clock_{clock} {}

// Every frame is due at once, the first as every later one.
void Frame_timer::wait_frame() {
    started_ = true;
    released_ = clock_.now();
}
