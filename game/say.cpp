/*
 * Assembles the whole line in memory, then passes it to stderr once.
 */
#include "game/say.h"

#include <cstdio>
#include <string>

void say(std::string_view what) {
    std::string line = "velkari: ";
    line += what;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
