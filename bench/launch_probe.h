#pragma once
// What velkari_probe sees of each launch, and the table rows it makes of them.

#include <cstdint>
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

struct Launch {
    Shown main;
    Seen_slide slide;
    Shown box;
    bool box_gl = false;  // an OpenGL library mapped with the box open
};

// Every launch of one kind, in the order of the rounds.
struct Launches {
    std::vector<Launch> floor, game, game_gl, peer, peer_fresh;
};

void print_probe_rows(const Launches& launches);
