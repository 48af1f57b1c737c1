#pragma once
// The slide click's samples, computed without the audio library.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

constexpr int SOUND_RATE = 22050;
constexpr double SOUND_SECONDS = 0.1;
constexpr int SOUND_FRAMES = static_cast<int>(SOUND_RATE * SOUND_SECONDS);
constexpr double NOISE_AMPLITUDE = 0.05;

// One noise draw per frame, each in [-0.05, 0.05), from a cosmetic engine
// that never touches the shuffle's draws.
std::vector<double> draw_slide_noise(std::mt19937& engine);

// Interleaved stereo frames (left, right, left, right, ...), left equal to
// right. `noise` holds one draw per frame; zeros give the clean tone.
std::vector<std::int16_t> slide_sound_samples(const std::vector<double>& noise);
