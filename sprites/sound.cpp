/*
 * Makes the click in two steps: noise is drawn from the caller's engine, then mixed with three
 * sines under one decay. The second step has no randomness, so equal noise gives equal samples.
 */
#include "sprites/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<double> draw_slide_noise(std::mt19937& engine) {
    std::uniform_real_distribution<double> dist(-NOISE_AMPLITUDE, NOISE_AMPLITUDE);
    std::vector<double> noise(SOUND_FRAMES);
    for (double& n : noise) n = dist(engine);
    return noise;
}

// noise must hold at least SOUND_FRAMES values, since every frame indexes it.
std::vector<std::int16_t> slide_sound_samples(const std::vector<double>& noise) {
    constexpr double two_pi = 2 * std::numbers::pi;
    // Both ends included: the spacing is 0.1 / 2204 s, not 1 / 22050 s.
    constexpr double spacing = SOUND_SECONDS / (SOUND_FRAMES - 1);
    std::vector<std::int16_t> frames;
    frames.reserve(2 * SOUND_FRAMES);
    for (int i = 0; i < SOUND_FRAMES; ++i) {
        const double t = i * spacing;
        const double tone = 0.4 * std::sin(two_pi * 800 * t) + 0.2 * std::sin(two_pi * 1200 * t) +
                            0.3 * std::sin(two_pi * 600 * t);
        // Falls from 1 to about 0.0067 at the last frame, so the click fades out instead of being
        // cut off.
        const double envelope = std::exp(-50 * t);
        double v = tone * envelope + noise[i] * envelope;
        v = v * 32767 * 0.6;
        // Keeps the cast in range for louder noise; drawn noise peaks below 0.95 * 32767 * 0.6,
        // about 18677.
        v = std::clamp(v, -32767.0, 32767.0);
        const auto sample = static_cast<std::int16_t>(std::trunc(v));
        frames.push_back(sample);
        frames.push_back(sample);
    }
    return frames;
}
