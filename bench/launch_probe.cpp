// velkari_probe: starts programs as a player would, under an X server, and
// watches them from outside: the bare SDL window (the floor), then the game
// with GTK's GL off (its own default) and on, each in turn, RUNS times.
//   velkari_probe GAME BARE_WINDOW DATA_DIR RUNS
// For every launch: window mapped, first frame shown, resident memory; for
// the game also the help box: key press to box drawn, memory with it open,
// and its picture, which must be the same with GL and without.

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "bench/table.h"
#include "board/constants.h"

namespace fs = std::filesystem;

namespace {

constexpr double TIMEOUT = 10;
// Long enough for start-up's last allocations, short beside a player's pause.
constexpr useconds_t SETTLE_US = 300000;
// The root's colour while the probe runs: neither black nor in the tile image.
constexpr unsigned long ROOT_COLOUR = 0x7f2f6f;

double monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(const Rgb& o) const {
        return std::abs(r - o.r) <= 3 && std::abs(g - o.g) <= 3 && std::abs(b - o.b) <= 3;
    }
};

struct Probe_point {
    int x, y;
    Rgb expected;
};

// The image's own pixel as it shows over the black board.
Rgb image_pixel(const fs::path& file, int x, int y) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    SDL_Surface* argb = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(raw);
    if (argb == nullptr) throw std::runtime_error(file.string() + ": cannot load image");
    const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch)[x];
    SDL_FreeSurface(argb);
    const int a = static_cast<int>(p >> 24);
    return {static_cast<int>((p >> 16) & 0xff) * a / 255, static_cast<int>((p >> 8) & 0xff) * a / 255,
            static_cast<int>(p & 0xff) * a / 255};
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool shows(Display* display, Window window, const Probe_point& point) {
    XImage* image = XGetImage(display, window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)}
        .near(point.expected);
}

// A window's picture, or empty while it cannot be read.
std::vector<unsigned long> picture_of(Display* display, Window window) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(display, window, &attrs) == 0 || attrs.map_state != IsViewable) return {};
    XImage* image = XGetImage(display, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<unsigned long> pixels;
    for (int y = 0; y < attrs.height; ++y)
        for (int x = 0; x < attrs.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return pixels;
}

// Drawn once its text is there: antialiased glyphs bring many shades.
bool is_drawn(const std::vector<unsigned long>& pixels) {
    return std::set<unsigned long>(pixels.begin(), pixels.end()).size() >= 16;
}

long kib_of(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

struct Launch {
    double mapped = -1;
    double first_frame = -1;
    long resident_kib = 0;  // after start-up, before any box
    double box_shown = -1;  // key press to box drawn
    long box_resident_kib = 0;
    long box_peak_kib = 0;
    std::vector<unsigned long> box_picture;
    std::string error;
};

class Probe {
public:
    Probe(Display* display, fs::path dir) : display_(display), root_(DefaultRootWindow(display)), dir_(dir) {
        XSelectInput(display_, root_, SubstructureNotifyMask);
    }

    Launch launch(const std::string& program, const std::vector<Probe_point>& points, const char* gdk_gl,
                  bool open_box) {
        // GTK keeps the visuals its GL probe chose on the root window for
        // the server's life, and a later program with GL skips the probe.
        // Every launch here is the first box on its display.
        XDeleteProperty(display_, root_, XInternAtom(display_, "GDK_VISUALS", False));
        XSync(display_, True);
        Launch result;
        const double start = monotonic();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (gdk_gl) setenv("GDK_GL", gdk_gl, 1);
            if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Window game = 0;
        while (result.first_frame < 0 && monotonic() - start < TIMEOUT && alive()) {
            XEvent event;
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (event.type == MapNotify && event.xmap.event == root_) {
                    game = event.xmap.window;
                    result.mapped = monotonic() - start;
                }
            }
            if (game != 0 && std::all_of(points.begin(), points.end(),
                                         [&](const Probe_point& p) { return shows(display_, game, p); }))
                result.first_frame = monotonic() - start;
            else
                usleep(200);
        }
        if (result.first_frame < 0) return end(result, "no first frame within 10 s");
        usleep(SETTLE_US);
        result.resident_kib = kib_of(pid_, "VmRSS:");
        if (open_box) open_help_box(game, result);
        return end(result, result.error);
    }

private:
    bool alive() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    void open_help_box(Window game, Launch& result) {
        XSetInputFocus(display_, game, RevertToParent, CurrentTime);
        XSync(display_, False);
        const KeyCode h = XKeysymToKeycode(display_, XK_h);
        const double pressed = monotonic();
        XTestFakeKeyEvent(display_, h, True, 0);
        XTestFakeKeyEvent(display_, h, False, 0);
        XFlush(display_);
        Window box = 0;
        while (monotonic() - pressed < TIMEOUT && alive()) {
            XEvent event;
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (event.type == MapNotify && event.xmap.event == root_ && event.xmap.window != game)
                    box = event.xmap.window;
            }
            if (box != 0 && is_drawn(picture_of(display_, box))) {
                result.box_shown = monotonic() - pressed;
                break;
            }
            usleep(200);
        }
        if (result.box_shown < 0) {
            result.error = "the help box did not show within 10 s";
            return;
        }
        usleep(SETTLE_US);
        result.box_resident_kib = kib_of(pid_, "VmRSS:");
        result.box_peak_kib = kib_of(pid_, "VmHWM:");
        result.box_picture = picture_of(display_, box);
    }

    Launch& end(Launch& result, const std::string& error) {
        result.error = error;
        // A box may be open, which makes a quit wait: end it outright.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return result;
    }

    Display* display_;
    Window root_;
    fs::path dir_;
    pid_t pid_ = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Field>
std::vector<double> each(const std::vector<Launch>& launches, Field field) {
    std::vector<double> values;
    for (const Launch& l : launches) values.push_back(static_cast<double>(l.*field));
    return values;
}

std::string mib(double kib) { return format_mib(static_cast<long>(kib * 1024)); }

std::string met(bool yes) { return yes ? "yes" : "NO"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: velkari_probe GAME BARE_WINDOW DATA_DIR RUNS\n";
        return 2;
    }
    const std::string game = fs::absolute(argv[1]).string();
    const std::string bare = fs::absolute(argv[2]).string();
    const fs::path data = argv[3];
    const int runs = std::max(1, std::atoi(argv[4]));

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "velkari_probe: cannot open the X display (is DISPLAY set?)\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    // A window shows the root through until its first present.
    XSetWindowBackground(display, DefaultRootWindow(display), ROOT_COLOUR);
    XClearWindow(display, DefaultRootWindow(display));
    std::vector<Probe_point> game_points, bare_points;
    try {
        game_points.push_back({10, 10, image_pixel(data / "piece200.png", 10, 10)});
        game_points.push_back({5, BOARD_HEIGHT + 5, image_pixel(data / "frame.png", 5, 5)});
    } catch (const std::exception& e) {
        std::cerr << "velkari_probe: " << e.what() << '\n';
        return 1;
    }
    bare_points.push_back({10, 10, {}});
    bare_points.push_back({5, BOARD_HEIGHT + 5, {}});

    std::string pattern = (fs::temp_directory_path() / "velkari-probe-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "velkari_probe: cannot make a scratch directory\n";
        return 1;
    }
    const fs::path dir = pattern;
    for (const char* image : {"piece200.png", "frame.png"}) fs::copy_file(data / image, dir / image);

    // Interleaved, so that the host's load falls alike on all three.
    Probe probe(display, dir);
    std::vector<Launch> floors, no_gl, with_gl;
    std::string error;
    for (int i = 0; i < runs && error.empty(); ++i) {
        floors.push_back(probe.launch(bare, bare_points, nullptr, false));
        // The game turns GTK's GL off unless GDK_GL is set; set but empty, GL stays on.
        no_gl.push_back(probe.launch(game, game_points, nullptr, true));
        with_gl.push_back(probe.launch(game, game_points, "", true));
        for (const auto* l : {&floors.back(), &no_gl.back(), &with_gl.back()})
            if (!l->error.empty()) error = l->error;
    }
    fs::remove_all(dir);
    XCloseDisplay(display);
    if (!error.empty()) {
        std::cerr << "velkari_probe: " << error << '\n';
        return 1;
    }

    const std::string of = " (Xvfb, median of " + std::to_string(runs) + ")";
    const double frame = median(each(no_gl, &Launch::first_frame));
    const double frame_floor = median(each(floors, &Launch::first_frame));
    const double mapped = median(each(no_gl, &Launch::mapped));
    const double mapped_floor = median(each(floors, &Launch::mapped));
    print_row({"Start-up to first frame shown, whole process" + of, format_ms(frame),
               format_ms(frame_floor) + " (bare SDL window, one black present)",
               format_ratio(frame / frame_floor), "≤ 1.4 × floor", met(frame <= 1.4 * frame_floor)});
    print_row({"  window mapped", format_ms(mapped), format_ms(mapped_floor) + " (bare SDL window)",
               format_ratio(mapped / mapped_floor), "report", ""});

    const double resident = median(each(no_gl, &Launch::resident_kib));
    print_row({"Resident memory after start-up, before any box", mib(resident),
               mib(median(each(floors, &Launch::resident_kib))) + " (bare SDL window)",
               format_ratio(resident / median(each(floors, &Launch::resident_kib))), "≤ 45 MiB",
               met(resident <= 45 * 1024)});

    const double box = median(each(no_gl, &Launch::box_shown));
    const double box_gl = median(each(with_gl, &Launch::box_shown));
    print_row({"First box: key press to help box drawn, GTK's GL off" + of, format_ms(box),
               format_ms(box_gl) + " (the same with GL, GDK_GL set empty)", format_ratio(box / box_gl),
               "≤ 0.6 × with GL", met(box <= 0.6 * box_gl)});
    const double box_memory = median(each(no_gl, &Launch::box_resident_kib));
    const double box_memory_gl = median(each(with_gl, &Launch::box_resident_kib));
    print_row({"Resident memory with the first box open, GTK's GL off", mib(box_memory),
               mib(box_memory_gl) + " (the same with GL)", format_ratio(box_memory / box_memory_gl), "≤ 45 MiB",
               met(box_memory <= 45 * 1024) + "; peak " + mib(median(each(no_gl, &Launch::box_peak_kib))) +
                   " (with GL " + mib(median(each(with_gl, &Launch::box_peak_kib))) + ")"});

    long differing = 0;
    bool same_size = true;
    for (std::size_t i = 0; i < no_gl.size(); ++i) {
        const auto& a = no_gl[i].box_picture;
        const auto& b = with_gl[i].box_picture;
        if (a.size() != b.size()) {
            same_size = false;
            continue;
        }
        for (std::size_t p = 0; p < a.size(); ++p) differing += a[p] != b[p];
    }
    print_row({"The help box's picture, GTK's GL off against on", same_size ? std::to_string(differing) + " pixels differ" : "sizes differ",
               "0 pixels", "—", "the same", met(same_size && differing == 0) + " (" + std::to_string(runs) + " pairs)"});
    return 0;
}
