/*
 * Checks the slide sound's interleaved stereo samples, first with all-zero noise against fixed
 * values, then with seeded noise against bounds.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "sprites/sound.h"

TEST(SlideSound, CleanToneStartsWithTheKnownSamples) {
    const auto frames = slide_sound_samples(std::vector<double>(SOUND_FRAMES, 0.0));
    ASSERT_EQ(frames.size(), 2u * 2205);
    const int expected[] = {0, 4091, 7891, 11153, 13674, 15317};
    // Left samples sit at even indices, so sample 3 is frames[6].
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frames[2 * i], expected[i]) << "sample " << i;
}

TEST(SlideSound, NoisyFramesStayStereoAndWithinBounds) {
    std::mt19937 engine{7};
    const auto noise = draw_slide_noise(engine);
    ASSERT_EQ(noise.size(), 2205u);
    for (double n : noise) {
        EXPECT_GE(n, -0.05);
        EXPECT_LT(n, 0.05);
    }
    const auto frames = slide_sound_samples(noise);
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        ASSERT_EQ(frames[i], frames[i + 1]) << "frame " << i / 2;
        EXPECT_LT(std::abs(frames[i]), 17000);
    }
    // The clean tone starts at 0, so whatever is here comes from the noise.
    EXPECT_LE(std::abs(frames[0]), 983);
    // Of 4410 values, index 4408 is the last frame's left sample.
    EXPECT_LE(std::abs(frames[frames.size() - 2]), 6);
}
