// A start with 1000 shuffle steps, its trace going to a file, against the
// bare random walk over the cell values.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "bench/benches.h"
#include "board/map.h"
#include "board/random.h"
#include "game/manage_game.h"
#include "game/world.h"

namespace {

constexpr int STEPS = 1000;

// Standard output goes to a file for as long as this lives.
class Trace_to_file {
public:
    explicit Trace_to_file(const char* path) : saved_(::dup(1)) {
        // Text still buffered would otherwise land in the file instead of where it was meant to
        // go.
        std::cout.flush();
        std::fflush(stdout);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // When the file cannot be opened, standard output stays where it was and the destructor
        // puts back the same one.
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::close(fd);
        }
    }
    ~Trace_to_file() {
        // Flushed before the switch, so that the last of the trace still goes to the file.
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    // A copy would close the same saved descriptor a second time.
    Trace_to_file(const Trace_to_file&) = delete;
    Trace_to_file& operator=(const Trace_to_file&) = delete;

private:
    int saved_;
};

void shuffle_traced(benchmark::State& state) {
    // Made outside the timed loop, so opening the file is not in the figure.
    const Trace_to_file trace("shuffle-trace.txt");
    game_map->shuffle_num = STEPS;
    for (auto _ : state) game->start();
    // game_map outlives this benchmark, so its step count is put back.
    game_map->shuffle_num = DEFAULT_SHUFFLE_NUM;
}

void shuffle_walk(benchmark::State& state) {
    for (auto _ : state) {
        // Each round starts afresh from COMPLETE, so the rounds do not build on one another.
        Values values = COMPLETE;
        int back_num = 0;
        for (int accepted = 0; accepted < STEPS; ++accepted)
            benchmark::DoNotOptimize(shuffle_step(values, back_num, shuffle_engine()));
        benchmark::DoNotOptimize(values);
    }
}

}  // namespace

void register_shuffle_benchmarks() {
    // shuffle_rows() looks the medians up by these names, so they must match.
    with_repetitions(benchmark::RegisterBenchmark("shuffle_traced", shuffle_traced));
    with_repetitions(benchmark::RegisterBenchmark("shuffle_walk", shuffle_walk));
}

void shuffle_rows(const Medians& medians) {
    const double traced = medians.seconds("shuffle_traced");
    const double walk = medians.seconds("shuffle_walk");
    print_row({"Start with a shuffle of 1000 steps, trace to a file", format_us(traced),
               format_us(walk) + " (the bare walk: no trace, no drawing)", format_ratio(traced / walk),
               "report", ""});
}
