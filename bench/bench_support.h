#pragma once
// What every in-process benchmark mode shares: the scratch working
// directory and the medians that Google Benchmark measured.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/table.h"

// A fresh working directory holding copies of the game's two images; the
// process works in it until the directory goes away.
class Scratch_dir {
public:
    Scratch_dir();
    ~Scratch_dir();
    Scratch_dir(const Scratch_dir&) = delete;
    Scratch_dir& operator=(const Scratch_dir&) = delete;

    std::filesystem::path path;

private:
    std::filesystem::path home_;
};

// Runs the registered benchmarks, each repeated, and keeps the median
// seconds per iteration by benchmark name. Its console output goes to stderr.
class Medians {
public:
    void run();
    double seconds(const std::string& name) const;

private:
    std::map<std::string, double> medians_;
};

// Every benchmark runs in short repetitions, and the median counts.
benchmark::internal::Benchmark* with_repetitions(benchmark::internal::Benchmark* b);
