#pragma once
// The game's own lines on standard error, each "velkari: " and what it has
// to say: a failed start-up, a lost display, a box that cannot show, a save
// or a load that was refused.

#include <string_view>

// One line, written at once, so that no line of a library's lands inside it.
void say(std::string_view what);
