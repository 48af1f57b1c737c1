// The rows of velkari_probe: each figure the median over the rounds, beside
// its floor, the peer or the same with GL, all from the same run. A figure
// is made of the launches in which its part was seen; one seen in none is
// printed as not measured, with the reason.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "bench/launch_probe.h"
#include "bench/table.h"
#include "sprites/frame_timer.h"

namespace {

const std::string NOT_MEASURED = "not measured";

// One kind of launch, as far as one part of it was seen.
struct Seen {
    // Points into the vector given to seen(), so a Seen holds only while that vector stays alive
    // and unchanged.
    std::vector<const Launch*> launches;
    // Counts the launches of the kind whether seen or not; of minus launches.size() is how many
    // missed the part.
    std::size_t of = 0;
    std::string missed;  // why the first launch that missed it did
};

// The member pointer picks which part's reason is read: an empty reason means the part was seen,
// anything else says why it was not. Only the first reason is kept, so the note stays one phrase
// however many launches missed.
Seen seen(const std::vector<Launch>& launches, std::string Launch::*missed) {
    Seen s;
    s.of = launches.size();
    for (const Launch& l : launches) {
        if ((l.*missed).empty())
            s.launches.push_back(&l);
        else if (s.missed.empty())
            s.missed = l.*missed;
    }
    return s;
}

Seen main_of(const std::vector<Launch>& l) { return seen(l, &Launch::main_missed); }
Seen box_of(const std::vector<Launch>& l) { return seen(l, &Launch::box_missed); }
Seen slide_of(const std::vector<Launch>& l) { return seen(l, &Launch::slide_missed); }

// `field` takes a Launch and gives the number wanted. The median runs over the launches that saw
// the part, not over all of them.
template <class Field>
std::optional<double> median_of(const Seen& s, Field field) {
    // median() turns an empty list into 0, which would print as a real time; having no value makes
    // it read as not measured.
    if (s.launches.empty()) return std::nullopt;
    std::vector<double> values;
    for (const Launch* l : s.launches) values.push_back(field(*l));
    return median(values);
}

std::string ms(std::optional<double> seconds) { return seconds ? format_ms(*seconds) : NOT_MEASURED; }

// The dash stands for a ratio with either side unmeasured. Resident memory goes through here as
// well as seconds, since the units cancel.
std::string ratio(std::optional<double> figure, std::optional<double> floor) {
    return figure && floor ? format_ratio(*figure / *floor) : "—";
}

// Three answers: met, not met, and no value when one of the figures was not measured. A plain bool
// converts, which slide_rows() makes use of.
std::string met(std::optional<bool> yes) {
    if (!yes) return NOT_MEASURED;
    return *yes ? "yes" : "NO";
}

// A note's parts, the empty ones left out.
std::string join(std::initializer_list<std::string> parts) {
    std::string note;
    for (const std::string& part : parts)
        if (!part.empty()) note += (note.empty() ? "" : "; ") + part;
    return note;
}

// "<what> not seen in 2 of 25: <why>", or nothing when every launch saw it.
std::string missing(const std::string& what, const Seen& s) {
    // Also true with no launches at all, 0 of 0, so an empty list leaves no note.
    if (s.launches.size() == s.of) return "";
    return what + " not seen in " + std::to_string(s.of - s.launches.size()) + " of " + std::to_string(s.of) +
           ": " + s.missed;
}

// "<display> in 3 of 25 launches only" when not every launch met it.
std::string displays(const std::vector<Launch>& launches, bool met_wanted, const std::string& what) {
    const auto n = std::count_if(launches.begin(), launches.end(),
                                 [&](const Launch& l) { return l.display_met == met_wanted; });
    if (static_cast<std::size_t>(n) == launches.size()) return "";
    return what + " in " + std::to_string(n) + " of " + std::to_string(launches.size()) + " launches only";
}

template <class Test>
std::optional<bool> both(std::optional<double> a, std::optional<double> b, Test test) {
    // The test is not run on a missing value, so the lambdas handed in can compare plain numbers.
    if (!a || !b) return std::nullopt;
    return test(*a, *b);
}

// Resident and proportional memory, by the memory a field picks.
struct Memory_figure {
    // Both come from the same launches, so they are present or absent together; text() checks the
    // first and then reads both.
    std::optional<double> rss_kib, pss_kib;
};

template <class Field>
Memory_figure memory_of(const Seen& s, Field memory) {
    // The two medians are taken apart, so the resident and the proportional figure may come from
    // different launches.
    return {median_of(s, [&](const Launch& l) { return memory(l).rss_kib; }),
            median_of(s, [&](const Launch& l) { return memory(l).pss_kib; })};
}

std::string text(const Memory_figure& m) {
    if (!m.rss_kib) return NOT_MEASURED;
    // The figures are in KiB and format_mib() takes bytes, hence the 1024: 46080 KiB prints as
    // 45.0 MiB.
    return format_mib(static_cast<long>(*m.rss_kib * 1024)) + " (" +
           format_mib(static_cast<long>(*m.pss_kib * 1024)) + ")";
}

// "<figure> <ratio>" for a note, or nothing when either is not measured.
std::string beside(const std::string& what, std::optional<double> figure, std::optional<double> other) {
    if (!figure || !other) return "";
    // The time printed is the other's and the ratio is the figure over it: 0.2 s beside 0.4 s
    // gives "400.0 ms = 0.50 ×", below 1 when the figure is the faster.
    return what + " " + format_ms(*other) + " = " + format_ratio(*figure / *other);
}

void start_up_rows(const Launches& l, const std::string& of) {
    auto shown = [](const Launch& x) { return x.main.shown; };
    auto mapped = [](const Launch& x) { return x.main.mapped; };
    auto main_memory = [](const Launch& x) { return x.main.memory; };
    const Seen game = main_of(l.game), floor = main_of(l.floor);
    const Seen peer = main_of(l.peer), peer_fresh = main_of(l.peer_fresh);
    const auto frame = median_of(game, shown), floor_frame = median_of(floor, shown);
    const auto peer_frame = median_of(peer, shown), peer_fresh_frame = median_of(peer_fresh, shown);
    // The goal stands twice, as text and as the test in the note, so both must change together. A
    // floor of 100 ms allows up to 160 ms.
    print_row({"Start-up: exec to the first frame's final picture" + of, ms(frame),
               ms(floor_frame) + " (bare SDL window: the game's calls to the window system)",
               ratio(frame, floor_frame), "≤ 1.6 × floor",
               join({met(both(frame, floor_frame, [](double a, double b) { return a <= 1.6 * b; })),
                     missing("the game's window", game), missing("the bare window", floor)})});
    print_row({"  the same against the peer puzzle", ms(frame),
               ms(peer_frame) + " (sgt-puzzles' fifteen, a display GTK has met)", ratio(frame, peer_frame),
               // The peer starts as fast as its own floor allows on a desktop: a
               // figure to read beside, no longer a goal.
               "report",
               join({beside("on a fresh display the peer's", frame, peer_fresh_frame),
                     displays(l.peer, true, "a display GTK had met"), missing("the peer's window", peer),
                     missing("the peer's window on a fresh display", peer_fresh)})});
    const auto map = median_of(game, mapped), map_floor = median_of(floor, mapped);
    print_row({"  window mapped", ms(map), ms(map_floor) + " (bare SDL window)", ratio(map, map_floor),
               "report", "the peer's " + ms(median_of(peer, mapped))});
    const Memory_figure memory = memory_of(game, main_memory), floor_memory = memory_of(floor, main_memory);
    print_row({"Memory after start-up, before any box: resident (proportional)", text(memory),
               text(floor_memory) + " (bare SDL window)", ratio(memory.rss_kib, floor_memory.rss_kib),
               "report", "the peer's " + text(memory_of(peer, main_memory))});
}

void slide_rows(const Launches& l) {
    const std::string frames = std::to_string(frames_of_one_cell());
    const std::string figure = "One slide of one cell on the Xvfb window, seen from outside: " + frames +
                               " frames, first to the next scene";
    const double period = 1.0 / SLIDE_FPS;
    // The texts spell the period as 1/60 s, so they must change along with SLIDE_FPS.
    const double ideal = static_cast<double>(frames_of_one_cell()) * period;
    const std::string ideal_text = format_ms(ideal) + " (" + frames + " × 1/60 s)";
    std::vector<double> totals, periods;
    std::vector<long> server_ms;
    Seen slides;
    // Launches with GL off and on are pooled into one sample, so 25 of each give up to 50 slides.
    // The reason kept is the first found, with `game` asked before `game_gl`.
    for (const auto* launches : {&l.game, &l.game_gl}) {
        const Seen kind = slide_of(*launches);
        slides.of += kind.of;
        slides.launches.insert(slides.launches.end(), kind.launches.begin(), kind.launches.end());
        if (slides.missed.empty()) slides.missed = kind.missed;
    }
    // A slide's total is the sum of its own periods, one total per launch, while the frames of all
    // slides go into one list for the shortest and the longest.
    for (const Launch* x : slides.launches) {
        totals.push_back(0);
        for (const double p : x->slide.periods) totals.back() += p;
        periods.insert(periods.end(), x->slide.periods.begin(), x->slide.periods.end());
        server_ms.insert(server_ms.end(), x->slide.server_ms.begin(), x->slide.server_ms.end());
    }
    // The medians and extremes below need at least one slide: an empty list has no smallest
    // element to read.
    if (totals.empty()) {
        print_row({figure, NOT_MEASURED, ideal_text, "—", "within 1 %",
                   join({NOT_MEASURED, missing("the slide", slides)})});
        return;
    }
    const double total = median(totals);
    const std::string of_all = " of " + std::to_string(periods.size());
    // The 1 % counts both ways: with an ideal of 500 ms, 496 and 504 ms meet it and 490 ms does
    // not.
    print_row({figure + " (median of " + std::to_string(totals.size()) + ")", format_ms(total), ideal_text,
               format_ratio4(total / ideal), "within 1 %",
               join({met(std::abs(total / ideal - 1) <= 0.01), missing("the slide", slides)})});
    // The server stamps its events in whole milliseconds: 1/60 s reads 16 or 17.
    // When the window system draws a frame it is given is its own affair: a
    // late drawing brings the next one nearer, and this row only reports it.
    const long server_floor = static_cast<long>(period * 1000);
    const long shortest_ms = *std::min_element(server_ms.begin(), server_ms.end());
    // Strictly under the floor: of 15, 16 and 17 only 15 counts, though 16 is shorter than 1/60 s,
    // since the server's stamps cannot show the fraction.
    const auto early =
        std::count_if(server_ms.begin(), server_ms.end(), [&](long ms) { return ms < server_floor; });
    const auto [shortest, longest] = std::minmax_element(periods.begin(), periods.end());
    print_row({"  shortest frame, drawing to drawing, by the X server's clock",
               std::to_string(shortest_ms) + " ms",
               std::to_string(server_floor) + " ms (1/60 s in the server's whole ms)", "—", "report",
               std::to_string(early) + of_all + " under it; by the probe's clock " + format_ms(*shortest)});
    // Late means past about 17.67 ms, the period of 16.67 ms and 1 ms of tolerance.
    const auto late =
        std::count_if(periods.begin(), periods.end(), [&](double p) { return p > period + 0.001; });
    print_row({"  longest frame, by the probe's clock", format_ms(*longest), format_ms(period) + " (1/60 s)",
               format_ratio(*longest / period), "report",
               std::to_string(late) + of_all + " over by more than 1 ms"});
}

// The help box with GTK's GL off against the same with it on, on one kind
// of display: its time, then its memory.
void box_rows(const std::vector<Launch>& gl_off, const std::vector<Launch>& gl_on, bool fresh,
              const std::string& of) {
    auto box = [](const Launch& x) { return x.box.shown; };
    auto box_mapped = [](const Launch& x) { return x.box.mapped; };
    const Seen off = box_of(gl_off), on = box_of(gl_on);
    const auto off_shown = median_of(off, box), on_shown = median_of(on, box);
    const std::string display = fresh ? "a fresh display" : "a display GTK has met";
    // display_met is the opposite of fresh, hence !fresh. The notes on displays appear only when
    // some launches of a list did not run on the kind of display the row names.
    const std::string unseen =
        join({displays(gl_off, !fresh, display), displays(gl_on, !fresh, display + " with GL on"),
              missing("the box", off), missing("the box with GL on", on)});
    const auto off_mapped = median_of(off, box_mapped), on_mapped = median_of(on, box_mapped);
    // Only a fresh display has a goal; otherwise met() is left out and join() drops the empty
    // part. With GL on at 500 ms the goal is 300 ms.
    print_row(
        {"First box on " + display + ": key press to the help box's final picture, GTK's GL off" + of,
         ms(off_shown), ms(on_shown) + " (GL on: GDK_GL set empty)", ratio(off_shown, on_shown),
         fresh ? "≤ 0.6 × GL on" : "report",
         join({fresh ? met(both(off_shown, on_shown, [](double a, double b) { return a <= 0.6 * b; })) : "",
               off_mapped && on_mapped
                   ? "mapped after " + format_ms(*off_mapped) + " (GL on " + format_ms(*on_mapped) + ")"
                   : "",
               unseen})});

    // Two moments of the same box: `drawn` goes into the note, `settled` is the row's figure and
    // the one held against the goal.
    auto drawn = [](const Launch& x) { return x.box.memory; };
    auto settled = [](const Launch& x) { return x.box_settled; };
    const Memory_figure off_settled = memory_of(off, settled), on_settled = memory_of(on, settled);
    long same = 0, gl_mapped_off = 0, gl_mapped_on = 0, pairs = 0;
    // Launch i with GL off is paired with launch i with GL on, up to the end of the shorter list.
    for (std::size_t i = 0; i < std::min(gl_off.size(), gl_on.size()); ++i) {
        // A pair counts only when both launches saw the box: 25 launches with one miss on each
        // side, at different places, leave 23 pairs.
        if (!gl_off[i].box_missed.empty() || !gl_on[i].box_missed.empty()) continue;
        ++pairs;
        same += gl_off[i].box.picture == gl_on[i].box.picture;
        gl_mapped_off += gl_off[i].box_gl;
        gl_mapped_on += gl_on[i].box_gl;
    }
    const std::string n = std::to_string(pairs);
    // The limit is compared in KiB, 45 × 1024 = 46080, and on the GL-off figure alone. The
    // optional<bool> is spelled out because a plain bool and nullopt have no common type in a
    // conditional expression.
    print_row({"  memory with the box open, 2 s after its final picture: resident (proportional)",
               text(off_settled), text(on_settled) + " (GL on)",
               ratio(off_settled.rss_kib, on_settled.rss_kib), "≤ 45 MiB resident",
               join({met(off_settled.rss_kib ? std::optional<bool>(*off_settled.rss_kib <= 45 * 1024)
                                             : std::nullopt),
                     off_settled.rss_kib ? "at its final picture " + text(memory_of(off, drawn)) +
                                               " (GL on " + text(memory_of(on, drawn)) + ")"
                                         : "",
                     pairs == 0 ? ""
                                : "the same picture GL off and on in " + std::to_string(same) + " of " + n +
                                      "; GL's libraries mapped: GL off " + std::to_string(gl_mapped_off) +
                                      ", on " + std::to_string(gl_mapped_on) + " of " + n})});
}

}  // namespace

// The order of the calls is the order of the rows. The count in `of` is the number of launches in
// `game`, seen or not; the notes tell of those that missed a part.
void print_probe_rows(const Launches& launches) {
    const std::string of = " (Xvfb, median of " + std::to_string(launches.game.size()) + ")";
    start_up_rows(launches, of);
    slide_rows(launches);
    box_rows(launches.game, launches.game_gl, true, of);
    box_rows(launches.game_met, launches.game_gl_met, false, of);
}
