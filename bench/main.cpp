// velkari_bench: the game's figures beside their floors, as table rows.
//   (no mode)          in-process on SDL's dummy drivers
//   --x11              the frame under a real X server (set DISPLAY)
//   --start-up-steps   one start-up in this fresh process, step by step
//   --print-table F    prints the rows collected in F as one table

#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/benches.h"
#include "game/startup.h"
#include "sprites/sdl_owned.h"

namespace {

int run_mode(const std::string& mode, int argc, char** argv) {
    if (mode == "--start-up-steps") {
        start_up_rows();
        return 0;
    }
    start_up();
    if (mode == "--x11") {
        register_x11_benchmarks();
    } else {
        register_frame_benchmarks();
        register_shuffle_benchmarks();
    }
    benchmark::Initialize(&argc, argv);
    Medians medians;
    medians.run();
    if (mode == "--x11") {
        x11_rows(medians);
    } else {
        frame_rows(medians);
        slide_rows(medians);
        shuffle_rows(medians);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--print-table") return argc > 2 ? print_table(argv[2]) : 2;
    if (mode == "--x11" || mode == "--start-up-steps") {
        argv[1] = argv[0];
        ++argv;
        --argc;
    } else {
        mode.clear();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    int status = 0;
    {
        const Scratch_dir scratch;
        try {
            status = run_mode(mode, argc, argv);
        } catch (const Startup_error& error) {
            std::cerr << "velkari_bench: " << error.what() << '\n';
            status = 1;
        }
        shut_down();
    }
    std::cout.flush();
    return status;
}
