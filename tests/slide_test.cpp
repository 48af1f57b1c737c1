/*
 * Follows slide_step frame by frame to check positions, frame counts and the stopping rule, then
 * tests the board limits and the hit test. A step covers a fixed share of the distance left, so
 * the tile slows down as it nears the target. Once it is close enough slide_step returns nothing,
 * and frames_of ends there without adding the target itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sprites/slide.h"

namespace {

std::vector<Pixel_pos> frames_of(Pixel_pos from, Pixel_pos to) {
    std::vector<Pixel_pos> frames;
    while (const auto next = slide_step(from, to, DEFAULT_SLIDE_SPEED)) {
        from = *next;
        frames.push_back(from);
    }
    return frames;
}

}  // namespace

TEST(Slide, EasesOutOverThirtyThreeFramesPerCell) {
    const auto left = frames_of({100, 0}, {0, 0});
    ASSERT_EQ(left.size(), 33u);
    // Each frame leaves 85% of the distance: 85, 72.25 and so on. After 32 frames about 0.551 is
    // left, still not below 0.5, so a 33rd follows and leaves 0.4686.
    EXPECT_DOUBLE_EQ(left[0].x, 85);
    EXPECT_DOUBLE_EQ(left[1].x, 72.25);
    EXPECT_DOUBLE_EQ(left[2].x, 61.4125);
    EXPECT_DOUBLE_EQ(left[3].x, 52.200625);
    EXPECT_NEAR(left.back().x, 0.4686, 1e-4);
    for (const auto& f : left) EXPECT_EQ(f.y, 0);

    const auto down = frames_of({0, 0}, {0, 100});
    ASSERT_EQ(down.size(), 33u);
    EXPECT_DOUBLE_EQ(down[0].y, 15);
    EXPECT_DOUBLE_EQ(down[3].y, 47.799375);
    EXPECT_NEAR(down.back().y, 99.5314, 1e-4);
}

TEST(Slide, FarTargetsTravelInAStraightLine) {
    const auto frames = frames_of({0, 0}, {300, 300});
    EXPECT_EQ(frames.size(), 40u);
    for (const auto& f : frames) EXPECT_DOUBLE_EQ(f.x, f.y);
}

TEST(Slide, StopsBelowHalfAPixel) {
    EXPECT_FALSE(slide_step({100, 100}, {100, 100}, 0.15));
    // Each axis is measured by itself: the straight distance here is about 0.69, yet neither axis
    // is off by 0.5.
    EXPECT_FALSE(slide_step({0.49, 0}, {0, 0.49}, 0.15));
    EXPECT_TRUE(slide_step({0.5, 0}, {0, 0}, 0.15));
}

TEST(Slide, TargetsMustKeepTheTileOnTheBoard) {
    EXPECT_TRUE(is_inside_board({300, 300}));
    EXPECT_TRUE(is_inside_board({0, 0}));
    for (Pixel_pos outside : {Pixel_pos{301, 0}, Pixel_pos{-1, 0}, Pixel_pos{0, -1},
                              Pixel_pos{0, 301}, Pixel_pos{0, 400}})
        EXPECT_FALSE(is_inside_board(outside)) << outside.x << "," << outside.y;
}

TEST(Slide, HitTestCoversTheWholeSquare) {
    // The square is 100 pixels each way: x from 100 to 199, y from 200 to 299.
    const Pixel_pos tile{100, 200};
    EXPECT_TRUE(is_on_tile(tile, 100, 200));
    EXPECT_TRUE(is_on_tile(tile, 199, 299));
    EXPECT_FALSE(is_on_tile(tile, 99, 250));
    EXPECT_FALSE(is_on_tile(tile, 200, 250));
    EXPECT_FALSE(is_on_tile(tile, 150, 199));
    EXPECT_FALSE(is_on_tile(tile, 150, 300));
}
