#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sprites/frame_timer.h"

namespace {

// A clock in microseconds that moves only when the timer reads or sleeps on
// it, or when a present is said to have taken its time; no test here sleeps.
std::uint64_t fake_us = 0;
std::uint64_t read_fake_clock() { return ++fake_us; }
void sleep_on_fake_clock(std::uint32_t ms) { fake_us += std::uint64_t{ms} * 1000; }

constexpr std::uint64_t PERIOD_US = 1'000'000 / SLIDE_FPS;  // 16,666 µs
constexpr std::uint64_t PROMPT_US = 200;  // "at once" on this clock

// Plays the frame loop of a 33-frame slide, each present taking what
// present_us says for that frame; returns when each frame was let go.
std::vector<std::uint64_t> release_times(std::uint64_t (*present_us)(int frame)) {
    fake_us = 1'000'000;
    Frame_timer timer({read_fake_clock, sleep_on_fake_clock, 1'000'000});
    std::vector<std::uint64_t> released;
    for (int frame = 0; frame < 33; ++frame) {
        timer.wait_frame();
        released.push_back(fake_us);
        fake_us += present_us(frame);
    }
    return released;
}

}  // namespace

TEST(FrameTimer, PresentsQuickerThanAPeriodNeverAddUpOverASlide) {
    for (const auto present_us : {+[](int) -> std::uint64_t { return 0; },
                                  +[](int) -> std::uint64_t { return 10'000; },
                                  +[](int) -> std::uint64_t { return 16'000; }}) {
        const auto released = release_times(present_us);
        for (std::size_t k = 1; k < released.size(); ++k) {
            const std::uint64_t due = released[0] + k * 1'000'000 / SLIDE_FPS;
            EXPECT_GE(released[k], due) << "frame " << k << ", presents of " << present_us(0) << " µs";
            EXPECT_LT(released[k], due + PROMPT_US) << "frame " << k << ", presents of " << present_us(0) << " µs";
        }
    }
}

TEST(FrameTimer, FramesBehindASlowPresentKeepTheirDistance) {
    // Frame 4's present takes two and a half periods.
    const auto released = release_times(+[](int frame) -> std::uint64_t { return frame == 4 ? 41'667 : 1'000; });
    for (std::size_t k = 1; k < released.size(); ++k)
        EXPECT_GE(released[k] - released[k - 1], PERIOD_US) << "between frames " << k - 1 << " and " << k;
    // Frame 5 goes as soon as that present is over, and each one behind it a
    // period after the one before: late, but never in a burst.
    EXPECT_LT(released[5] - (released[4] + 41'667), PROMPT_US);
    for (std::size_t k = 6; k < released.size(); ++k)
        EXPECT_LT(released[k] - released[k - 1], PERIOD_US + PROMPT_US) << "between frames " << k - 1 << " and " << k;
}
