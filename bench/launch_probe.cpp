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
        if (line.find("/libGL") != std::string::npos || line.find("/libEGL") != std::string::npos)
            return true;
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
        for (int x = 0; x < image->width; ++x)
            hash = (hash ^ (XGetPixel(image, x, y) & 0xffffff)) * 1099511628211u;
    XDestroyImage(image);
    return hash;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// One window of a launch, its times since exec or since the key press.
struct Shown {
    Window window = 0;
    double mapped = 0;
    double shown = 0;
    std::uint64_t picture = 0;
    Memory memory;  // SETTLE after it was shown
};

// How a program is started: GDK_GL as given, or unset.
struct Launch_setting {
    const char* gdk_gl = nullptr;
    bool help_box = false;  // press h once the first frame is shown
    // GTK keeps the visuals its GL probe chose on the root for the server's
    // life, and a later program skips the probe. A fresh display has none.
    bool fresh_display = false;
};

struct Launch {
    Shown main;
    Shown box;
    bool box_gl = false;  // an OpenGL library mapped with the box open
};

class Probe {
public:
    Probe(Display* display, int damage_events, fs::path dir)
        : display_(display),
          root_(DefaultRootWindow(display)),
          damage_notify_(damage_events + XDamageNotify),
          dir_(std::move(dir)) {
        XSelectInput(display_, root_, SubstructureNotifyMask);
    }

    // Throws std::runtime_error naming what did not happen.
    Launch launch(const std::string& program, const Launch_setting& setting) {
        program_ = program;
        if (setting.fresh_display)
            XDeleteProperty(display_, root_, XInternAtom(display_, "GDK_VISUALS", False));
        XSync(display_, True);
        Launch l;
        const double start = now();
        exit_status_ = -1;
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (setting.gdk_gl != nullptr) setenv("GDK_GL", setting.gdk_gl, 1);
            if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        l.main = next_window_shown(0, start);
        if (setting.help_box) {
            XSetInputFocus(display_, l.main.window, RevertToParent, CurrentTime);
            XSync(display_, False);
            const KeyCode h = XKeysymToKeycode(display_, XK_h);
            const double pressed = now();
            XTestFakeKeyEvent(display_, h, True, 0);
            XTestFakeKeyEvent(display_, h, False, 0);
            XFlush(display_);
            l.box = next_window_shown(l.main.window, pressed);
            l.box_gl = maps_gl(pid_);
        }
        end();
        return l;
    }

private:
    bool alive() {
        int status = 0;
        if (exit_status_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_status_ < 0;
    }

    void end() {
        // A box may be open, and a box makes a quit wait: end it outright.
        if (exit_status_ >= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    [[noreturn]] void fail(const std::string& what) {
        const std::string why =
            alive() ? what : "ended with status " + std::to_string(exit_status_) + " while watched";
        end();
        throw std::runtime_error(program_ + ": " + why);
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

    // The next window the program maps on the root other than `except`,
    // watched until its picture settles; its picture is read again after
    // every drawing, and stamped when the server told of it.
    Shown next_window_shown(Window except, double since) {
        Shown s;
        XEvent event;
        for (const double deadline = now() + TIMEOUT; s.window == 0;) {
            if (!next_event(deadline, event)) fail("no window mapped within 10 s");
            if (event.type == MapNotify && event.xmap.event == root_ && event.xmap.window != except &&
                !event.xmap.override_redirect)
                s.window = event.xmap.window;
        }
        s.mapped = now() - since;
        const Damage damage = XDamageCreate(display_, s.window, XDamageReportNonEmpty);
        double changed = now();
        s.picture = picture_of(display_, s.window);
        const double deadline = changed + TIMEOUT;
        while (now() < changed + SETTLE && next_event(changed + SETTLE, event)) {
            if (event.type != damage_notify_) continue;
            const double drawn_at = now();
            XDamageSubtract(display_, damage, None, None);
            if (const std::uint64_t drawn = picture_of(display_, s.window); drawn != s.picture) {
                s.picture = drawn;
                changed = drawn_at;
            }
            if (drawn_at > deadline) fail("its window did not stop changing within 10 s");
        }
        XDamageDestroy(display_, damage);
        if (!alive()) fail("");
        s.shown = changed - since;
        s.memory = memory_of(pid_);
        return s;
    }

    Display* display_;
    Window root_;
    int damage_notify_;
    fs::path dir_;
    std::string program_;
    pid_t pid_ = 0;
    int exit_status_ = -1;  // set once the program has ended on its own, 127 if it could not start
};

template <class Field>
double median_of(const std::vector<Launch>& launches, Field field) {
    std::vector<double> values;
    for (const Launch& l : launches) values.push_back(field(l));
    return median(values);
}

double rss_of(const std::vector<Launch>& launches, Shown Launch::*window) {
    return median_of(launches, [&](const Launch& l) { return (l.*window).memory.rss_kib; });
}

// Resident, then proportional, memory.
std::string memory_text(const std::vector<Launch>& launches, Shown Launch::*window) {
    const double pss = median_of(launches, [&](const Launch& l) { return (l.*window).memory.pss_kib; });
    return format_mib(static_cast<long>(rss_of(launches, window) * 1024)) + " (" +
           format_mib(static_cast<long>(pss * 1024)) + ")";
}

std::string met(bool yes) { return yes ? "yes" : "NO"; }

void print_rows(const std::vector<Launch>& floor, const std::vector<Launch>& game,
                const std::vector<Launch>& game_gl, const std::vector<Launch>& peer,
                const std::vector<Launch>& peer_fresh) {
    auto shown = [](const Launch& l) { return l.main.shown; };
    auto mapped = [](const Launch& l) { return l.main.mapped; };
    const std::string n = std::to_string(game.size());
    const double frame = median_of(game, shown), frame_floor = median_of(floor, shown);
    const double frame_peer = median_of(peer, shown);
    print_row({"Start-up: exec to the first frame's final picture (Xvfb, median of " + n + ")",
               format_ms(frame),
               format_ms(frame_floor) + " (bare SDL window: the game's calls to the window system)",
               format_ratio(frame / frame_floor), "≤ 1.6 × floor", met(frame <= 1.6 * frame_floor)});
    const double frame_peer_fresh = median_of(peer_fresh, shown);
    print_row({"  the same against the peer puzzle", format_ms(frame),
               format_ms(frame_peer) + " (sgt-puzzles' fifteen, a display GTK has met)",
               format_ratio(frame / frame_peer), "≤ 0.5 × peer",
               met(frame <= 0.5 * frame_peer) + "; on a fresh display the peer's " +
                   format_ms(frame_peer_fresh) + " = " + format_ratio(frame / frame_peer_fresh)});
    const double map = median_of(game, mapped), map_floor = median_of(floor, mapped);
    print_row({"  window mapped", format_ms(map), format_ms(map_floor) + " (bare SDL window)",
               format_ratio(map / map_floor), "report", "the peer's " + format_ms(median_of(peer, mapped))});
    print_row({"Memory after start-up, before any box: resident (proportional)",
               memory_text(game, &Launch::main), memory_text(floor, &Launch::main) + " (bare SDL window)",
               format_ratio(rss_of(game, &Launch::main) / rss_of(floor, &Launch::main)), "report",
               "the peer's " + memory_text(peer, &Launch::main)});

    auto box = [](const Launch& l) { return l.box.shown; };
    auto box_mapped = [](const Launch& l) { return l.box.mapped; };
    const double box_off = median_of(game, box), box_on = median_of(game_gl, box);
    print_row(
        {"First box: key press to the help box's final picture, GTK's GL off (Xvfb, median of " + n + ")",
         format_ms(box_off), format_ms(box_on) + " (GL on: GDK_GL set empty)", format_ratio(box_off / box_on),
         "≤ 0.6 × GL on",
         met(box_off <= 0.6 * box_on) + "; mapped after " + format_ms(median_of(game, box_mapped)) +
             " (GL on " + format_ms(median_of(game_gl, box_mapped)) + ")"});
    long same = 0, gl_off = 0, gl_on = 0;
    for (std::size_t i = 0; i < game.size(); ++i) {
        same += game[i].box.picture == game_gl[i].box.picture;
        gl_off += game[i].box_gl;
        gl_on += game_gl[i].box_gl;
    }
    const double box_rss = rss_of(game, &Launch::box);
    print_row({"  memory with the box open: resident (proportional)", memory_text(game, &Launch::box),
               memory_text(game_gl, &Launch::box) + " (GL on)",
               format_ratio(box_rss / rss_of(game_gl, &Launch::box)), "≤ 45 MiB resident",
               met(box_rss <= 45 * 1024) + "; the same picture GL off and on in " + std::to_string(same) +
                   " of " + n + "; GL's libraries mapped: GL off " + std::to_string(gl_off) + ", on " +
                   std::to_string(gl_on) + " of " + n});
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
        std::cerr
            << "velkari_probe: the X server has no DAMAGE extension, which tells when a window is drawn\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    // A window shows the root through until its first present.
    XSetWindowBackground(display, DefaultRootWindow(display), ROOT_COLOUR);
    XClearWindow(display, DefaultRootWindow(display));

    int status = 0;
    try {
        const struct Scratch {
            fs::path dir;
            ~Scratch() { fs::remove_all(dir); }
        } scratch{make_scratch_dir(argv[4])};
        Probe probe(display, damage_events, scratch.dir);
        std::vector<Launch> floors, games, games_gl, peers, peers_fresh;
        // Interleaved, so that the host's load falls alike on all of them.
        // Each of the game's boxes is the first on its display; the peer
        // meets the display as a desktop's GTK programs have left it, and a
        // fresh one.
        for (int i = 0; i < rounds; ++i) {
            floors.push_back(probe.launch(bare, {}));
            games.push_back(probe.launch(game, {.help_box = true, .fresh_display = true}));
            // The game turns GTK's GL off unless GDK_GL is set; set but empty, GL stays on.
            games_gl.push_back(probe.launch(game, {.gdk_gl = "", .help_box = true, .fresh_display = true}));
            peers.push_back(probe.launch(peer, {}));
            peers_fresh.push_back(probe.launch(peer, {.fresh_display = true}));
        }
        print_rows(floors, games, games_gl, peers, peers_fresh);
    } catch (const std::exception& error) {
        std::cerr << "velkari_probe: " << error.what() << '\n';
        status = 1;
    }
    XCloseDisplay(display);
    return status;
}
