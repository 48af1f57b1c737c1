// velkari_probe: starts programs as a player would, under an X server, and
// watches their windows from outside. Each round launches in turn the bare
// SDL window (the floor), the game with GTK's GL off (its default) and on,
// and the peer puzzle; the game also opens its help box.
//   velkari_probe GAME BARE_WINDOW PEER DATA_DIR ROUNDS
// A window counts as shown when its picture last changed, once it has stayed
// the same for SETTLE: the first frame, and the box's final picture.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/scratch_dir.h"
#include "bench/table.h"

namespace fs = std::filesystem;

namespace {

constexpr double TIMEOUT = 10;
// Longer than any pause between a window's drawings, short beside a player's.
constexpr double SETTLE = 0.3;
// The root's colour while the probe runs: in none of the pictures shown.
constexpr unsigned long ROOT_COLOUR = 0x7f2f6f;

struct Memory {
    double rss_kib = 0;
    double pss_kib = 0;  // each shared page counted in shares
};

Memory memory_of(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory memory;
    for (std::string field; rollup >> field;) {
        if (field == "Rss:") rollup >> memory.rss_kib;
        if (field == "Pss:") rollup >> memory.pss_kib;
    }
    return memory;
}

bool maps_gl(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libGL") != std::string::npos || line.find("/libEGL") != std::string::npos) return true;
    return false;
}

// A window's picture as one number; 0 while it cannot be read.
std::uint64_t picture_of(Display* display, Window window) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(display, window, &attrs) == 0 || attrs.map_state != IsViewable) return 0;
    XImage* image = XGetImage(display, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::uint64_t hash = 14695981039346656037u;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) hash = (hash ^ (XGetPixel(image, x, y) & 0xffffff)) * 1099511628211u;
    XDestroyImage(image);
    return hash;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct Launch {
    double mapped = 0;  // since exec
    double shown = 0;   // since exec: the first frame's final picture
    Memory memory;      // SETTLE after that
    double box_mapped = 0;  // since the key press
    double box_shown = 0;
    Memory box_memory;
    std::uint64_t box_picture = 0;
    bool box_gl = false;  // an OpenGL library mapped with the box open
};

class Probe {
public:
    Probe(Display* display, int damage_events, fs::path dir)
        : display_(display), root_(DefaultRootWindow(display)), damage_notify_(damage_events + XDamageNotify),
          dir_(std::move(dir)) {
        XSelectInput(display_, root_, SubstructureNotifyMask);
    }

    // Throws std::runtime_error naming what did not happen.
    Launch launch(const std::string& program, const char* gdk_gl, bool open_box) {
        // GTK keeps the visuals its GL probe chose on the root for the
        // server's life, and a later program skips the probe: every box here
        // is the first on its display.
        if (open_box) XDeleteProperty(display_, root_, XInternAtom(display_, "GDK_VISUALS", False));
        XSync(display_, True);
        Launch l;
        program_ = program;
        const double start = now();
        start_program(gdk_gl);
        const Window main = next_mapped(0);
        if (main == 0) fail("no window within 10 s");
        l.mapped = now() - start;
        l.shown = shown(main, nullptr) - start;
        l.memory = memory_of(pid_);
        if (open_box) {
            XSetInputFocus(display_, main, RevertToParent, CurrentTime);
            XSync(display_, False);
            const KeyCode h = XKeysymToKeycode(display_, XK_h);
            const double pressed = now();
            XTestFakeKeyEvent(display_, h, True, 0);
            XTestFakeKeyEvent(display_, h, False, 0);
            XFlush(display_);
            const Window box = next_mapped(main);
            if (box == 0) fail("the help box did not show within 10 s");
            l.box_mapped = now() - pressed;
            l.box_shown = shown(box, &l.box_picture) - pressed;
            l.box_memory = memory_of(pid_);
            l.box_gl = maps_gl(pid_);
        }
        end();
        return l;
    }

private:
    void start_program(const char* gdk_gl) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(dir_.c_str()) != 0) _exit(126);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (gdk_gl != nullptr) setenv("GDK_GL", gdk_gl, 1);
        if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
        execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    bool alive() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    void end() {
        // A box may be open, and a box makes a quit wait: end it outright.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    [[noreturn]] void fail(const std::string& what) {
        end();
        throw std::runtime_error(program_ + ": " + what);
    }

    // Until the server says something, the program ends or `deadline` passes.
    bool next_event(double deadline, XEvent& event) {
        while (XPending(display_) == 0) {
            const double left = std::min(deadline - now(), 0.05);
            if (left <= 0 || !alive()) return false;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left * 1000) + 1);
        }
        XNextEvent(display_, &event);
        return true;
    }

    // The next window the program maps on the root, other than `except`.
    Window next_mapped(Window except) {
        const double deadline = now() + TIMEOUT;
        XEvent event;
        while (next_event(deadline, event))
            if (event.type == MapNotify && event.xmap.event == root_ && event.xmap.window != except &&
                !event.xmap.override_redirect)
                return event.xmap.window;
        return 0;
    }

    // When the window's picture last changed, read again after every drawing
    // and stamped when the server told of it.
    double shown(Window window, std::uint64_t* final_picture) {
        const Damage damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
        double changed = now();
        std::uint64_t picture = picture_of(display_, window);
        const double deadline = changed + TIMEOUT;
        XEvent event;
        while (now() < changed + SETTLE && next_event(changed + SETTLE, event)) {
            if (event.type != damage_notify_) continue;
            const double drawn_at = now();
            XDamageSubtract(display_, damage, None, None);
            if (const std::uint64_t drawn = picture_of(display_, window); drawn != picture) {
                picture = drawn;
                changed = drawn_at;
            }
            if (drawn_at > deadline) fail("its window did not stop changing within 10 s");
        }
        if (!alive()) fail("ended while its window was watched");
        XDamageDestroy(display_, damage);
        if (final_picture != nullptr) *final_picture = picture;
        return changed;
    }

    Display* display_;
    Window root_;
    int damage_notify_;
    fs::path dir_;
    std::string program_;
    pid_t pid_ = 0;
};

double median_of(const std::vector<Launch>& launches, const std::function<double(const Launch&)>& field) {
    std::vector<double> values;
    for (const Launch& l : launches) values.push_back(field(l));
    return median(values);
}

std::string mib(double kib) { return format_mib(static_cast<long>(kib * 1024)); }

std::string met(bool yes) { return yes ? "yes" : "NO"; }

std::string of_pairs(long count, std::size_t pairs) {
    return std::to_string(count) + " of " + std::to_string(pairs);
}

void print_rows(const std::vector<Launch>& floor, const std::vector<Launch>& game,
                const std::vector<Launch>& game_gl, const std::vector<Launch>& peer) {
    auto mapped = [](const Launch& l) { return l.mapped; };
    auto shown = [](const Launch& l) { return l.shown; };
    const std::string of = " (Xvfb, median of " + std::to_string(game.size()) + ")";
    const double frame = median_of(game, shown);
    const double frame_floor = median_of(floor, shown);
    const double frame_peer = median_of(peer, shown);
    print_row({"Start-up: exec to the first frame's final picture, whole process" + of, format_ms(frame),
               format_ms(frame_floor) + " (bare SDL window: the game's calls to the window system)",
               format_ratio(frame / frame_floor), "≤ 1.6 × floor", met(frame <= 1.6 * frame_floor)});
    print_row({"  the same against the peer puzzle", format_ms(frame),
               format_ms(frame_peer) + " (sgt-puzzles' fifteen)", format_ratio(frame / frame_peer),
               "≤ 0.5 × peer", met(frame <= 0.5 * frame_peer)});
    const double map = median_of(game, mapped);
    const double map_floor = median_of(floor, mapped);
    print_row({"  window mapped", format_ms(map), format_ms(map_floor) + " (bare SDL window)",
               format_ratio(map / map_floor), "report",
               "the peer's " + format_ms(median_of(peer, mapped))});

    auto rss = [](const Launch& l) { return l.memory.rss_kib; };
    auto pss = [](const Launch& l) { return l.memory.pss_kib; };
    print_row({"Memory after start-up, before any box: resident (proportional)",
               mib(median_of(game, rss)) + " (" + mib(median_of(game, pss)) + ")",
               mib(median_of(floor, rss)) + " (" + mib(median_of(floor, pss)) + ") (bare SDL window)",
               format_ratio(median_of(game, rss) / median_of(floor, rss)), "report",
               "the peer's " + mib(median_of(peer, rss)) + " (" + mib(median_of(peer, pss)) + ")"});

    auto box_mapped = [](const Launch& l) { return l.box_mapped; };
    auto box_shown = [](const Launch& l) { return l.box_shown; };
    const double box = median_of(game, box_shown);
    const double box_gl = median_of(game_gl, box_shown);
    print_row({"First box: key press to the help box's final picture, GTK's GL off" + of, format_ms(box),
               format_ms(box_gl) + " (GL on: GDK_GL set empty)", format_ratio(box / box_gl), "≤ 0.6 × GL on",
               met(box <= 0.6 * box_gl) + "; mapped after " + format_ms(median_of(game, box_mapped)) +
                   " (GL on " + format_ms(median_of(game_gl, box_mapped)) + ")"});
    auto box_rss = [](const Launch& l) { return l.box_memory.rss_kib; };
    auto box_pss = [](const Launch& l) { return l.box_memory.pss_kib; };
    const double box_memory = median_of(game, box_rss);
    print_row({"  memory with the box open: resident (proportional)",
               mib(box_memory) + " (" + mib(median_of(game, box_pss)) + ")",
               mib(median_of(game_gl, box_rss)) + " (" + mib(median_of(game_gl, box_pss)) + ") (GL on)",
               format_ratio(box_memory / median_of(game_gl, box_rss)), "≤ 45 MiB resident",
               met(box_memory <= 45 * 1024)});
    long same = 0, gl_off = 0, gl_on = 0;
    for (std::size_t i = 0; i < game.size(); ++i) {
        same += game[i].box_picture == game_gl[i].box_picture;
        gl_off += game[i].box_gl;
        gl_on += game_gl[i].box_gl;
    }
    print_row({"  the box's final picture, GL off against on", "the same in " + of_pairs(same, game.size()),
               "—", "—", "the same", met(same == static_cast<long>(game.size())) + "; GL libraries mapped: GL off " +
                   of_pairs(gl_off, game.size()) + ", GL on " + of_pairs(gl_on, game.size())});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: velkari_probe GAME BARE_WINDOW PEER DATA_DIR ROUNDS\n";
        return 2;
    }
    const std::string game = fs::absolute(argv[1]), bare = fs::absolute(argv[2]), peer = argv[3];
    const int rounds = std::max(1, std::atoi(argv[5]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "velkari_probe: cannot open the X display (is DISPLAY set?)\n";
        return 1;
    }
    int damage_events = 0, damage_errors = 0;
    if (!XDamageQueryExtension(display, &damage_events, &damage_errors)) {
        std::cerr << "velkari_probe: the X server has no DAMAGE extension, which tells when a window is drawn\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    // A window shows the root through until its first present.
    XSetWindowBackground(display, DefaultRootWindow(display), ROOT_COLOUR);
    XClearWindow(display, DefaultRootWindow(display));

    std::vector<Launch> floors, games, games_gl, peers;
    int status = 0;
    try {
        const fs::path dir = make_scratch_dir(argv[4]);
        Probe probe(display, damage_events, dir);
        try {
            // Interleaved, so that the host's load falls alike on all four.
            for (int i = 0; i < rounds; ++i) {
                floors.push_back(probe.launch(bare, nullptr, false));
                games.push_back(probe.launch(game, nullptr, true));
                // The game turns GTK's GL off unless GDK_GL is set; set but empty, GL stays on.
                games_gl.push_back(probe.launch(game, "", true));
                peers.push_back(probe.launch(peer, nullptr, false));
            }
        } catch (...) {
            fs::remove_all(dir);
            throw;
        }
        fs::remove_all(dir);
        print_rows(floors, games, games_gl, peers);
    } catch (const std::exception& error) {
        std::cerr << "velkari_probe: " << error.what() << '\n';
        status = 1;
    }
    XCloseDisplay(display);
    return status;
}
