#pragma once
// The slide click as the audio output plays it.

#include <cstdint>
#include <memory>
#include <vector>

struct Mix_Chunk;

// The chunk plays straight from the samples' memory, so the two are owned
// together and go together.
class Slide_sound {
public:
    std::vector<std::int16_t> samples;
    Mix_Chunk* chunk = nullptr;

    Slide_sound() = default;
    ~Slide_sound();
    Slide_sound(const Slide_sound&) = delete;
    Slide_sound& operator=(const Slide_sound&) = delete;

    // Starts one play and returns at once; the output plays it on its own.
    // While the output is lost the slide is silent.
    void play() const;
};

// Synthesised once, with fresh noise; needs the audio output open.
std::unique_ptr<Slide_sound> create_slide_sound();
