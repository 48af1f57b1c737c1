// The rows of velkari_probe: each figure the median over the rounds, beside
// its floor, the peer or the same with GL, all from the same run.

#include <algorithm>
#include <cmath>
#include <string>

#include "bench/launch_probe.h"
#include "bench/table.h"
#include "sprites/frame_timer.h"

namespace {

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

void start_up_rows(const Launches& l, const std::string& of) {
    auto shown = [](const Launch& x) { return x.main.shown; };
    auto mapped = [](const Launch& x) { return x.main.mapped; };
    const double frame = median_of(l.game, shown), floor = median_of(l.floor, shown);
    const double peer = median_of(l.peer, shown), peer_fresh = median_of(l.peer_fresh, shown);
    print_row({"Start-up: exec to the first frame's final picture" + of, format_ms(frame),
               format_ms(floor) + " (bare SDL window: the game's calls to the window system)",
               format_ratio(frame / floor), "≤ 1.6 × floor", met(frame <= 1.6 * floor)});
    print_row({"  the same against the peer puzzle", format_ms(frame),
               format_ms(peer) + " (sgt-puzzles' fifteen, a display GTK has met)", format_ratio(frame / peer),
               "≤ 0.5 × peer",
               met(frame <= 0.5 * peer) + "; on a fresh display the peer's " + format_ms(peer_fresh) + " = " +
                   format_ratio(frame / peer_fresh)});
    const double map = median_of(l.game, mapped), map_floor = median_of(l.floor, mapped);
    print_row({"  window mapped", format_ms(map), format_ms(map_floor) + " (bare SDL window)",
               format_ratio(map / map_floor), "report",
               "the peer's " + format_ms(median_of(l.peer, mapped))});
    print_row({"Memory after start-up, before any box: resident (proportional)",
               memory_text(l.game, &Launch::main), memory_text(l.floor, &Launch::main) + " (bare SDL window)",
               format_ratio(rss_of(l.game, &Launch::main) / rss_of(l.floor, &Launch::main)), "report",
               "the peer's " + memory_text(l.peer, &Launch::main)});
}

void slide_rows(const Launches& l) {
    std::vector<double> totals, periods;
    std::vector<long> server_ms;
    for (const auto* launches : {&l.game, &l.game_gl})
        for (const Launch& x : *launches) {
            totals.push_back(0);
            for (const double p : x.slide.periods) totals.back() += p;
            periods.insert(periods.end(), x.slide.periods.begin(), x.slide.periods.end());
            server_ms.insert(server_ms.end(), x.slide.server_ms.begin(), x.slide.server_ms.end());
        }
    const double period = 1.0 / SLIDE_FPS;
    const double ideal = static_cast<double>(frames_of_one_cell()) * period;
    const double total = median(totals);
    const std::string frames = std::to_string(frames_of_one_cell()),
                      of_all = " of " + std::to_string(periods.size());
    print_row({"One slide of one cell on the Xvfb window, seen from outside: " + frames +
                   " frames, first to the next scene (median of " + std::to_string(totals.size()) + ")",
               format_ms(total), format_ms(ideal) + " (" + frames + " × 1/60 s)",
               format_ratio4(total / ideal), "within 1 %", met(std::abs(total / ideal - 1) <= 0.01)});
    // The server stamps its events in whole milliseconds: 1/60 s reads 16 or 17.
    const long server_floor = static_cast<long>(period * 1000);
    const long shortest_ms = *std::min_element(server_ms.begin(), server_ms.end());
    const auto early =
        std::count_if(server_ms.begin(), server_ms.end(), [&](long ms) { return ms < server_floor; });
    const auto [shortest, longest] = std::minmax_element(periods.begin(), periods.end());
    print_row({"  shortest frame, drawing to drawing, by the X server's clock",
               std::to_string(shortest_ms) + " ms",
               std::to_string(server_floor) + " ms (1/60 s in the server's whole ms)", "—", "≥ floor",
               met(early == 0) + "; " + std::to_string(early) + of_all + " under it; by the probe's clock " +
                   format_ms(*shortest)});
    const auto late =
        std::count_if(periods.begin(), periods.end(), [&](double p) { return p > period + 0.001; });
    print_row({"  longest frame, by the probe's clock", format_ms(*longest), format_ms(period) + " (1/60 s)",
               format_ratio(*longest / period), "report",
               std::to_string(late) + of_all + " over by more than 1 ms"});
}

void first_box_rows(const Launches& l, const std::string& of) {
    auto box = [](const Launch& x) { return x.box.shown; };
    auto box_mapped = [](const Launch& x) { return x.box.mapped; };
    const double off = median_of(l.game, box), on = median_of(l.game_gl, box);
    print_row({"First box: key press to the help box's final picture, GTK's GL off" + of, format_ms(off),
               format_ms(on) + " (GL on: GDK_GL set empty)", format_ratio(off / on), "≤ 0.6 × GL on",
               met(off <= 0.6 * on) + "; mapped after " + format_ms(median_of(l.game, box_mapped)) +
                   " (GL on " + format_ms(median_of(l.game_gl, box_mapped)) + ")"});
    long same = 0, gl_off = 0, gl_on = 0;
    for (std::size_t i = 0; i < l.game.size(); ++i) {
        same += l.game[i].box.picture == l.game_gl[i].box.picture;
        gl_off += l.game[i].box_gl;
        gl_on += l.game_gl[i].box_gl;
    }
    const std::string n = std::to_string(l.game.size());
    const double rss = rss_of(l.game, &Launch::box);
    print_row({"  memory with the box open: resident (proportional)", memory_text(l.game, &Launch::box),
               memory_text(l.game_gl, &Launch::box) + " (GL on)",
               format_ratio(rss / rss_of(l.game_gl, &Launch::box)), "≤ 45 MiB resident",
               met(rss <= 45 * 1024) + "; the same picture GL off and on in " + std::to_string(same) +
                   " of " + n + "; GL's libraries mapped: GL off " + std::to_string(gl_off) + ", on " +
                   std::to_string(gl_on) + " of " + n});
}

}  // namespace

void print_probe_rows(const Launches& launches) {
    const std::string of = " (Xvfb, median of " + std::to_string(launches.game.size()) + ")";
    start_up_rows(launches, of);
    slide_rows(launches);
    first_box_rows(launches, of);
}
