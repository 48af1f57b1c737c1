// velkari_probe: starts programs as a player would, under an X server, and
// watches their windows from outside. Each round launches in turn the bare
// SDL window (the floor), the game with GTK's GL off (its default) and on,
// and the peer puzzle, each on a fresh display and on one GTK has met; the
// game also opens its help box, and on a fresh display first slides a tile.
//   velkari_probe GAME BARE_WINDOW PEER DATA_DIR ROUNDS
// A window counts as shown when its picture last changed, once it has stayed
// the same for SETTLE: the first frame, and the box's final picture. The X
// server says when it draws in a window (its DAMAGE extension). A part of a
// launch that cannot be seen is written down as missed, and the rounds go on.

#include "bench/launch_probe.h"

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

#include "bench/table.h"
#include "tools/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr double TIMEOUT = 10;
// Longer than any pause between a window's drawings, short beside a player's.
constexpr double SETTLE = 0.3;
// A slide is watched this long after its key; its frames stand further apart
// than SLIDE_GAP, the idle loop's far closer.
constexpr double SLIDE_WATCH = 1.0;
constexpr double SLIDE_GAP = 0.008;
// The box's memory is read again this long after its final picture, when
// what GTK does after drawing has settled.
constexpr double BOX_SETTLED = 2.0;
// The root's colour while the probe runs: in none of the pictures shown.
constexpr unsigned long ROOT_COLOUR = 0x7f2f6f;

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

// What one part of a launch could not see; the others are still taken.
struct Missed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a program is started: GDK_GL as given, or unset.
struct Launch_setting {
    const char* gdk_gl = nullptr;
    bool help_box = false;  // press h once the first frame is shown
    // GTK keeps the visuals its GL probe chose on the root for the server's
    // life, and a later program skips the probe. A fresh display has none.
    bool fresh_display = false;
    bool slide = false;  // press the Right arrow once the first frame is shown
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

    // Each part missed names what did not happen in its `missed`.
    Launch launch(const std::string& program, const Launch_setting& setting) {
        program_ = program;
        const Atom visuals = XInternAtom(display_, "GDK_VISUALS", False);
        if (setting.fresh_display) XDeleteProperty(display_, root_, visuals);
        XSync(display_, True);
        Launch l;
        l.display_met = has_property(visuals);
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
        take(l.main_missed, [&] { l.main = next_window_shown(0, start); });
        if (!l.main_missed.empty()) {
            l.slide_missed = l.box_missed = "the window was not seen";
        } else {
            if (setting.slide) take(l.slide_missed, [&] { l.slide = slide_seen(l.main.window); });
            if (setting.help_box)
                take(l.box_missed, [&] {
                    const double pressed = press(l.main.window, XK_h);
                    l.box = next_window_shown(l.main.window, pressed);
                    l.box_gl = maps_gl(pid_);
                    l.box_settled = memory_at(pressed + l.box.shown + BOX_SETTLED);
                });
        }
        end();
        return l;
    }

private:
    template <class Part>
    static void take(std::string& missed, Part part) {
        try {
            part();
        } catch (const Missed& why) {
            missed = why.what();
        }
    }

    bool has_property(Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, root_, property, 0, 0, False, AnyPropertyType, &type, &format, &items,
                           &left, &data);
        if (data != nullptr) XFree(data);
        return type != None;
    }

    // The program's memory at `when`, the server's news taken meanwhile.
    Memory memory_at(double when) {
        XEvent event;
        while (next_event(when, event)) {
        }
        if (!alive()) fail("");
        return memory_of(pid_);
    }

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
        throw Missed(alive() ? what : "ended with status " + std::to_string(exit_status_) + " while watched");
    }

    // The time of the press.
    double press(Window window, KeySym key) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        const KeyCode code = XKeysymToKeycode(display_, key);
        const double pressed = now();
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
        return pressed;
    }

    // From the solved board the Right arrow slides tile 15 one cell. The idle
    // loop presents without pause; the slide's drawings stand out, 1/60 s
    // apart, up to the loop's own present that follows it.
    Seen_slide slide_seen(Window window) {
        const Damage damage = XDamageCreate(display_, window, XDamageReportRawRectangles);
        std::vector<std::pair<double, Time>> drawn;
        XEvent event;
        for (const double until = press(window, XK_Right) + SLIDE_WATCH; next_event(until, event);) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (event.type == damage_notify_ && !notify.more) drawn.emplace_back(now(), notify.timestamp);
        }
        XDamageDestroy(display_, damage);
        const std::size_t frames = frames_of_one_cell();
        for (std::size_t first = 0; first + frames < drawn.size(); ++first) {
            Seen_slide slide;
            for (std::size_t k = first + 1; k <= first + frames; ++k) {
                if (drawn[k].first - drawn[k - 1].first < SLIDE_GAP) break;
                slide.periods.push_back(drawn[k].first - drawn[k - 1].first);
                slide.server_ms.push_back(static_cast<long>(drawn[k].second - drawn[k - 1].second));
            }
            if (slide.periods.size() == frames) return slide;
        }
        fail("no slide of " + std::to_string(frames) + " frames seen after the Right arrow");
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
        Launches l;
        // Interleaved, so that the host's load falls alike on all of them.
        // A display GTK has met is one as a desktop's GTK programs leave it:
        // the game with GL on, then the peer on a fresh display, leave their
        // visuals on the root for the launch after them.
        for (int i = 0; i < rounds; ++i) {
            l.floor.push_back(probe.launch(bare, {}));
            l.game.push_back(probe.launch(game, {.help_box = true, .fresh_display = true, .slide = true}));
            // The game turns GTK's GL off unless GDK_GL is set; set but empty, GL stays on.
            l.game_gl.push_back(
                probe.launch(game, {.gdk_gl = "", .help_box = true, .fresh_display = true, .slide = true}));
            l.peer.push_back(probe.launch(peer, {}));
            l.peer_fresh.push_back(probe.launch(peer, {.fresh_display = true}));
            l.game_met.push_back(probe.launch(game, {.help_box = true}));
            l.game_gl_met.push_back(probe.launch(game, {.gdk_gl = "", .help_box = true}));
        }
        print_probe_rows(l);
    } catch (const std::exception& error) {
        std::cerr << "velkari_probe: " << error.what() << '\n';
        status = 1;
    }
    XCloseDisplay(display);
    return status;
}
