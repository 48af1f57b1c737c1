#pragma once
// The slide click: its samples, computed without the audio library, and the
// sound that plays them.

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

struct Mix_Chunk;

// The click as the audio output plays it. The chunk plays straight from the
// samples' memory, so the two are owned together and go together.
class Slide_sound {
public:
    std::vector<std::int16_t> samples;
    Mix_Chunk* chunk = nullptr;

    Slide_sound() = default;
    ~Slide_sound();
    Slide_sound(const Slide_sound&) = delete;
    Slide_sound& operator=(const Slide_sound&) = delete;

    // Starts one play and returns at once; the output plays it on its own.
    void play() const;
};

// Synthesised once, with fresh noise; needs the audio output open.
std::unique_ptr<Slide_sound> create_slide_sound();
