#pragma once
// The shuffle's one engine: seeded unpredictably, reseeded by tests.

#include <cstdint>
#include <random>

std::mt19937& shuffle_engine();
void seed_shuffle_engine(std::uint32_t seed);
