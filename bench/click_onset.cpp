// Key to the click's onset on a real sound server: presses keys (or clicks
// the mouse) through XTest into DISPLAY and, for each press that is heard,
// takes the time from the press to the first sounding sample on the sink's
// monitor. The monitor is read in 5 ms blocks; a sample's time is its
// block's arrival less the server's latency for the recording and the
// frames after it in the block.
//   velkari_click_onset MONITOR NAME KEY|click:X,Y...
// prints one tab-separated line: NAME, then the onsets in ms, one a press
// heard (a press that slid nothing gives no sound and no figure).

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/table.h"

namespace {

constexpr int RATE = 44100;
constexpr int BLOCK = RATE / 200;
// Louder than the server's specks; the click's first sample is its noise
// alone, the second already thousands.
constexpr int SOUNDING = 64;
// A slide lasts 0.55 s from its click's start, and a key pressed during it
// waits for its end: a press waits for this much silence first.
constexpr double QUIET_SECONDS = 0.8;
constexpr double HEARD_WITHIN_SECONDS = 1.0;

std::atomic<double> last_sound{0};
std::atomic<double> pressed_at{0};
std::atomic<double> onset{0};
std::atomic<bool> listening{false};

void listen(pa_simple* monitor) {
    std::vector<std::int16_t> block(2 * BLOCK);
    for (;;) {
        int error = 0;
        if (pa_simple_read(monitor, block.data(), block.size() * sizeof block[0], &error) < 0) {
            std::fprintf(stderr, "click_onset: reading the monitor: %s\n", pa_strerror(error));
            std::exit(1);
        }
        const double arrived = now();
        const pa_usec_t latency = pa_simple_get_latency(monitor, &error);
        for (int i = 0; i < BLOCK; ++i) {
            if (std::abs(static_cast<int>(block[2 * i])) < SOUNDING) continue;
            const double at = arrived - static_cast<double>(latency) * 1e-6 -
                              static_cast<double>(BLOCK - i) / RATE;
            last_sound = at;
            if (at >= pressed_at && listening.exchange(false)) onset = at;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MONITOR NAME KEY...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "click_onset: no X display\n");
        return 1;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, RATE, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(BLOCK * 4);
    int error = 0;
    pa_simple* monitor = pa_simple_new(nullptr, "velkari-click-onset", PA_STREAM_RECORD, argv[1],
                                       "click onset", &spec, nullptr, &attr, &error);
    if (monitor == nullptr) {
        std::fprintf(stderr, "click_onset: recording %s: %s\n", argv[1], pa_strerror(error));
        return 1;
    }
    std::thread(listen, monitor).detach();
    std::string line = argv[2];
    for (int k = 3; k < argc; ++k) {
        // A key by its name, or a left click at a point of the root window.
        int x = 0, y = 0;
        const bool click = std::sscanf(argv[k], "click:%d,%d", &x, &y) == 2;
        const KeyCode key = click ? 0 : XKeysymToKeycode(display, XStringToKeysym(argv[k]));
        if (click) {
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XFlush(display);
        }
        while (now() - last_sound < QUIET_SECONDS) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        onset = 0;
        const double pressed = now();
        pressed_at = pressed;
        listening = true;
        if (click) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        } else {
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
        }
        XFlush(display);
        while (onset == 0 && now() - pressed < HEARD_WITHIN_SECONDS)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        listening = false;
        if (onset == 0) continue;
        char figure[32];
        std::snprintf(figure, sizeof figure, "\t%.2f", (onset - pressed) * 1000);
        line += figure;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}
