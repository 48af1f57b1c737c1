#pragma once
// What velkari_probe sees of each launch, and the table rows it makes of them.

#include <cstdint>
#include <string>
#include <vector>

struct Memory {
    double rss_kib = 0;
    double pss_kib = 0;  // each shared page counted in shares
};

// One window of a launch; times since exec, or since the key press for a box.
struct Shown {
    unsigned long window = 0;
    double mapped = 0;
    double shown = 0;  // when its picture last changed
    std::uint64_t picture = 0;
    Memory memory;  // once the picture has settled
};

// One slide, seen from outside: the periods between the window's drawings,
// by the probe's clock and by the X server's whole milliseconds.
struct Seen_slide {
    std::vector<double> periods;
    std::vector<long> server_ms;
};

// Each part of a launch is taken or missed on its own: what could not be
// seen is said in its `missed`, and the figures made of it leave it out.
struct Launch {
    Shown main;
    Seen_slide slide;
    Shown box;
    Memory box_settled;        // 2 s after the box's final picture
    bool box_gl = false;       // an OpenGL library mapped with the box open
    bool display_met = false;  // GTK's visuals on the root as the program started
    std::string main_missed, slide_missed, box_missed;
};

// Every launch of one kind, in the order of the rounds. The game's boxes on a
// fresh display and on one GTK has met, GTK's GL off (the game's default)
// and on; the peer on both kinds of display.
struct Launches {
    std::vector<Launch> floor, game, game_gl, game_met, game_gl_met, peer, peer_fresh;
};

void print_probe_rows(const Launches& launches);
