/*
 * Puts the process into a temporary directory for as long as a Scratch_dir lives, and gathers
 * median timings by listening in on the console reporter. Medians::run lends its map to a reporter
 * that fills it while the benchmarks run, so run must come before seconds. Only benchmarks
 * registered with repetitions, as with_repetitions does, yield a median to keep.
 */
#include "bench/bench_support.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;

Scratch_dir::Scratch_dir() : home_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "velkari-bench-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so path can be taken from it only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path = pattern;
    for (const char* image : {"piece200.png", "frame.png"})
        fs::copy_file(fs::path(VELKARI_DATA_DIR) / image, path / image);
    fs::current_path(path);
}

Scratch_dir::~Scratch_dir() {
    std::error_code ignored;
    // Step out before deleting; the error_code overloads keep a failure from throwing out of the
    // destructor.
    fs::current_path(home_, ignored);
    fs::remove_all(path, ignored);
}

namespace {

class Median_reporter : public benchmark::ConsoleReporter {
public:
    explicit Median_reporter(std::map<std::string, double>& medians)
        : benchmark::ConsoleReporter(OO_Tabular), medians_(medians) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            // The adjusted time is in the run's own unit: 2500 ns / 1e9 gives 2.5e-6 s.
            medians_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    std::map<std::string, double>& medians_;
};

}  // namespace

void Medians::run() {
    Median_reporter reporter(medians_);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

double Medians::seconds(const std::string& name) const {
    const auto found = medians_.find(name);
    // A name without a median reads as 0.0.
    return found == medians_.end() ? 0.0 : found->second;
}

benchmark::internal::Benchmark* with_repetitions(benchmark::internal::Benchmark* b) {
    return b->MinTime(0.1)->Repetitions(5)->ReportAggregatesOnly(true);
}
