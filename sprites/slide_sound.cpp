#include <string>

#include "sprites/mixer.h"
#include "sprites/sound.h"
#include "sprites/startup_error.h"

Slide_sound::~Slide_sound() {
    if (chunk != nullptr) mixer()->free_chunk(chunk);
}

void Slide_sound::play() const { mixer()->play_channel_timed(-1, chunk, 0, -1); }

std::unique_ptr<Slide_sound> create_slide_sound() {
    // Start-up has told already why SDL_mixer is not there, if it is not.
    const Mixer* mix = mixer();
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (mix == nullptr || mix->query_spec(&rate, &format, &channels) == 0)
        throw Startup_error(std::string("audio output: no sound device could be opened: ") +
                            (mix == nullptr ? open_mixer() : std::string(Mix_GetError())));
    if (format != AUDIO_S16SYS || channels != 2)
        throw Startup_error("audio output: not signed 16-bit stereo, cannot play the slide sound");
    // Cosmetic draws of their own: the shuffle's engine is never touched.
    std::mt19937 cosmetic{std::random_device{}()};
    auto sound = std::make_unique<Slide_sound>();
    sound->samples = slide_sound_samples(draw_slide_noise(cosmetic));
    sound->chunk =
        mix->quick_load_raw(reinterpret_cast<Uint8*>(sound->samples.data()),
                            static_cast<Uint32>(sound->samples.size() * sizeof(std::int16_t)));
    if (sound->chunk == nullptr) throw Startup_error(std::string("slide sound: ") + Mix_GetError());
    return sound;
}
