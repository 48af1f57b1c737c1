#pragma once
// Taps on the library calls the game makes. The benchmark links with
// --wrap for each of them, so the game's own code runs unchanged while the
// taps record when a frame reached the window and where start-up spends
// its time and memory.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Seconds on the performance counter.
double now_seconds();

// Frames, while recording: the moment each SDL_UpdateWindowSurface was
// called, and the moment it returned with the frame in the window.
void start_recording_presents();
void stop_recording_presents();
const std::vector<double>& recorded_present_calls();
const std::vector<double>& recorded_presents();
// When the main loop last took its batch of events (SDL_PumpEvents).
double recorded_batch_taken();

// Start-up: the library calls of start-up, grouped into its steps.
enum class Step { video_up, text_up, audio_up, window, font_lookup, fonts, images, numbers, sound, count };
constexpr std::size_t STEP_COUNT = static_cast<std::size_t>(Step::count);

struct Step_cost {
    double seconds = 0;
    long heap_bytes = 0;       // malloc'd and still held when the call returned
    long resident_bytes = 0;   // growth of the process's resident set
    int calls = 0;
};

struct Start_up_taps {
    std::array<Step_cost, STEP_COUNT> steps{};
    double bookkeeping_seconds = 0;  // the taps' own reading of memory
};

void start_tapping_start_up();
// Ends the tapping; the sound step runs from its first call to this moment.
Start_up_taps stop_tapping_start_up();

const char* step_name(Step step);

// Heap in use and resident set of this process, in bytes.
long heap_in_use();
long resident_set();
