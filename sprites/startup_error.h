#pragma once
// A start-up step that fails throws this; its text is the one line the
// player reads before the game ends.

#include <stdexcept>

struct Startup_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
