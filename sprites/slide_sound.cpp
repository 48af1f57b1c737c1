/*
 * Builds the click once as a mixer chunk, after checking that the open output has the form the
 * samples are written in; each play then hands that same chunk to the sound output.
 */
#include "sprites/slide_sound.h"

#include <SDL_mixer.h>

#include <random>
#include <string>

#include "sprites/sound.h"
#include "sprites/sound_output.h"
#include "sprites/startup_error.h"

Slide_sound::~Slide_sound() {
    // This body runs before samples is destroyed, so the chunk goes while its memory still exists.
    if (chunk != nullptr) Mix_FreeChunk(chunk);
}

void Slide_sound::play() const { play_on_sound_output(chunk); }

std::unique_ptr<Slide_sound> create_slide_sound() {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0)
        throw Startup_error(std::string("audio output: no sound device could be opened: ") + Mix_GetError());
    if (format != AUDIO_S16SYS || channels != 2)
        throw Startup_error("audio output: not signed 16-bit stereo, cannot play the slide sound");
    // Cosmetic draws of their own: the shuffle's engine is never touched.
    std::mt19937 cosmetic{std::random_device{}()};
    auto sound = std::make_unique<Slide_sound>();
    sound->samples = slide_sound_samples(draw_slide_noise(cosmetic));
    // The mixer keeps this pointer instead of copying, so samples must not be resized afterwards.
    // The length is in bytes: 4410 values make 8820.
    sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->samples.data()),
                                     static_cast<Uint32>(sound->samples.size() * sizeof(std::int16_t)));
    if (sound->chunk == nullptr) throw Startup_error(std::string("slide sound: ") + Mix_GetError());
    return sound;
}
