// velkari_probe: starts the real game as a player would, under an X server,
// and times it to its first presented frame; then reads its peak memory.
//   velkari_probe GAME DATA_DIR RUNS MEMORY_ROWS [NAME=VALUE ...]
// The start-up row goes to standard output, the memory rows to MEMORY_ROWS;
// both name the window surface that the game's memory map shows it used.
// The X server's root must be black (Xvfb -br): the frame counts as
// presented once two window pixels show the tile and the footer images.

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/table.h"
#include "board/constants.h"
#include "sprites/sound.h"

namespace fs = std::filesystem;

namespace {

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

// A pixel that the first frame must show, in window coordinates.
struct Probe_point {
    int x, y;
    Rgb expected;
};

// The image's own pixel as it shows over the black background.
Rgb image_pixel(const fs::path& file, int x, int y) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (raw == nullptr) throw std::runtime_error(file.string() + ": cannot load image: " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (rgba == nullptr) throw std::runtime_error(file.string() + ": cannot convert image");
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    SDL_FreeSurface(rgba);
    const int a = static_cast<int>(p >> 24);
    return {static_cast<int>((p >> 16) & 0xff) * a / 255, static_cast<int>((p >> 8) & 0xff) * a / 255,
            static_cast<int>(p & 0xff) * a / 255};
}

int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return static_cast<int>((pixel & mask) >> shift);
}

bool shows(Display* display, Window window, const Probe_point& point) {
    XImage* image = XGetImage(display, window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    const Rgb seen{channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)};
    XDestroyImage(image);
    return seen.near(point.expected);
}

// An unviewable window answers XGetImage with an error: wait and ask again.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct Launch {
    double mapped = -1;
    double first_frame = -1;
    long peak_kib = 0;
    std::map<std::string, long> resident_kib;  // by holder
    int libraries = 0;
    std::string error;
};

const std::string SHARED_IMAGE = "shared memory (the window's X image)";
const std::string MESA = "Mesa GL and LLVM (llvmpipe), code and data";

std::string holder_of(const std::string& path, const std::string& game) {
    auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
    if (path.empty()) return "anonymous maps (allocator arenas, library buffers)";
    if (path == "[heap]") return "heap (images, fonts, sound, library state)";
    if (path == game) return "the game's own code";
    if (has("/SYSV") || has("/dev/shm") || has("memfd:")) return SHARED_IMAGE;
    // libdrm alone is no sign of GL: the X libraries map it in any case.
    if (has("swrast_dri") || has("libLLVM") || has("libGL") || has("libglapi") || has("libgallium") ||
        has("mesa"))
        return MESA;
    if (has("libgtk") || has("libgdk") || has("libatk") || has("libcairo") || has("libpango") ||
        has("libepoxy") || has("libpixman"))
        return "GTK, loaded for the boxes, code and data";
    if (path.front() == '[') return "stack and kernel pages";
    return "other shared libraries (SDL, C++, X11, fonts...), code and data";
}

void read_memory(pid_t pid, const std::string& game, Launch& launch) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) launch.peak_kib = std::stol(line.substr(6));
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string holder;
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        const auto colon = line.find(':');
        const bool is_field = colon != std::string::npos && colon + 1 < line.size() &&
                              line[colon + 1] == ' ' && line.find(' ') > colon;
        if (!is_field) {
            // "start-end perms offset dev inode [path]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, path);
            path.erase(0, path.find_first_not_of(' '));
            holder = holder_of(path, game);
            if (path.find(".so") != std::string::npos && offset == "00000000") ++launch.libraries;
        } else if (line.rfind("Rss:", 0) == 0) {
            launch.resident_kib[holder] += std::stol(line.substr(4));
        }
    }
}

Launch launch_once(Display* display, const std::string& game, const fs::path& dir,
                   const std::vector<std::string>& env, const std::vector<Probe_point>& points) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    Launch launch;
    const double start = monotonic();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Window target = 0;
    while (monotonic() - start < 10) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root) continue;
            // SDL may open its window a second time once it has chosen how to
            // present (its renderer wants a GL window): follow the newest.
            XWindowAttributes attrs;
            if (XGetWindowAttributes(display, event.xmap.window, &attrs) != 0 &&
                attrs.width == SCREEN_WIDTH && attrs.height == SCREEN_HEIGHT) {
                target = event.xmap.window;
                launch.mapped = monotonic() - start;
            }
        }
        if (target != 0 && std::all_of(points.begin(), points.end(),
                                       [&](const Probe_point& p) { return shows(display, target, p); })) {
            launch.first_frame = monotonic() - start;
            break;
        }
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            launch.error = "the game ended before its first frame";
            return launch;
        }
        usleep(200);
    }
    if (launch.first_frame < 0) launch.error = "no first frame within 10 s";
    // Start-up is over and no box has been shown: its peak is what it holds.
    usleep(300000);
    read_memory(pid, game, launch);
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return launch;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return launch;
}

// How SDL presented the window surface, as the memory map tells it: a GL
// texture pulls in Mesa, an X shared-memory image maps a shared segment.
std::string surface_seen(const Launch& launch) {
    if (launch.resident_kib.count(MESA) != 0) return "GL texture surface";
    if (launch.resident_kib.count(SHARED_IMAGE) != 0) return "X shared-memory surface";
    return "X image surface, not shared";
}

// The bytes of the game's own pixels and samples: its floor in memory.
long own_bytes() {
    const long tiles = static_cast<long>(TILE_COUNT) * PIECE_SIZE * PIECE_SIZE * 4;
    const long footer = static_cast<long>(SCREEN_WIDTH) * FOOTER_HEIGHT * 4;
    const long surface = static_cast<long>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4;
    const long sound = static_cast<long>(SOUND_FRAMES) * 2 * 2;
    return tiles + footer + surface + sound;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: velkari_probe GAME DATA_DIR RUNS MEMORY_ROWS [NAME=VALUE ...]\n";
        return 2;
    }
    const std::string game = fs::absolute(argv[1]).string();
    const fs::path data = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    const std::string memory_rows = argv[4];
    const std::vector<std::string> env(argv + 5, argv + argc);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "velkari_probe: cannot open the X display (is DISPLAY set?)\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    std::vector<Probe_point> points;
    try {
        points.push_back({10, 10, image_pixel(data / "piece200.png", 10, 10)});
        points.push_back({5, BOARD_HEIGHT + 5, image_pixel(data / "frame.png", 5, 5)});
    } catch (const std::exception& e) {
        std::cerr << "velkari_probe: " << e.what() << '\n';
        return 1;
    }

    std::string pattern = (fs::temp_directory_path() / "velkari-probe-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "velkari_probe: cannot make a scratch directory in " << fs::temp_directory_path()
                  << '\n';
        return 1;
    }
    const fs::path dir = pattern;
    for (const char* image : {"piece200.png", "frame.png"}) fs::copy_file(data / image, dir / image);

    std::vector<Launch> launches;
    for (int i = 0; i < runs; ++i) {
        launches.push_back(launch_once(display, game, dir, env, points));
        if (!launches.back().error.empty()) {
            std::cerr << "velkari_probe: " << launches.back().error << '\n';
            fs::remove_all(dir);
            return 1;
        }
    }
    fs::remove_all(dir);
    XCloseDisplay(display);

    std::vector<double> frames, maps;
    for (const Launch& l : launches) {
        frames.push_back(l.first_frame);
        maps.push_back(l.mapped);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(maps.begin(), maps.end());
    const double median = frames[frames.size() / 2];
    // Memory and the surface from the median launch.
    const Launch* typical = &launches.front();
    for (const Launch& l : launches)
        if (l.first_frame == median) typical = &l;
    const std::string surface = surface_seen(*typical);
    print_row({"Start-up to first presented frame (whole process, Xvfb, " + surface + ", median of " +
                   std::to_string(runs) + ")",
               format_ms(median), "—", "—", "report",
               "min " + format_ms(frames.front()) + ", max " + format_ms(frames.back()) +
                   "; window mapped at " + format_ms(maps[maps.size() / 2])});

    const long peak = typical->peak_kib * 1024;
    std::vector<std::pair<long, std::string>> holders;
    long resident = 0;
    for (const auto& [holder, kib] : typical->resident_kib) {
        holders.emplace_back(kib * 1024, holder);
        resident += kib * 1024;
    }
    std::sort(holders.rbegin(), holders.rend());
    std::ofstream memory_out(memory_rows, std::ios::app);
    if (!memory_out) {
        std::cerr << "velkari_probe: " << memory_rows << ": cannot write the memory rows\n";
        return 1;
    }
    print_row({"Peak resident memory after start-up, before any box (VmHWM, " + surface + ")",
               format_mib(peak), format_mib(own_bytes()) + " (the game's own pixels and samples)",
               format_ratio(static_cast<double>(peak) / static_cast<double>(own_bytes())), "report",
               "resident now " + format_mib(resident) + ", " + std::to_string(typical->libraries) +
                   " shared libraries mapped"},
              memory_out);
    for (std::size_t i = 0; i < std::min<std::size_t>(4, holders.size()); ++i)
        print_row({"  held by: " + holders[i].second, format_mib(holders[i].first), "—",
                   format_percent(static_cast<double>(holders[i].first) / static_cast<double>(resident)) +
                       " of resident",
                   "report", ""},
                  memory_out);
    return 0;
}
