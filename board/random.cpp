/*
 * Builds one engine on first call; reseeding restarts its shared sequence.
 */
#include "board/random.h"

std::mt19937& shuffle_engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void seed_shuffle_engine(std::uint32_t seed) { shuffle_engine().seed(seed); }
