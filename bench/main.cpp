// velkari_bench: the game's figures beside their floors, as table rows.
//   (no mode)          in-process on SDL's dummy drivers
//   --x11              under an X server (set DISPLAY), in a fresh process
//   --print-table F    prints the rows collected in F as one table

#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/benches.h"
#include "game/startup.h"
#include "sprites/startup_error.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--print-table") return argc > 2 ? print_table(argv[2]) : 2;
    const bool x11 = mode == "--x11";
    if (!x11) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    int status = 0;
    {
        const Scratch_dir scratch;
        try {
            if (x11) {
                x11_rows();
            } else {
                start_up();
                register_frame_benchmarks();
                int bench_argc = 1;
                benchmark::Initialize(&bench_argc, argv);
                Medians medians;
                medians.run();
                frame_rows(medians);
                slide_rows();
            }
        } catch (const Startup_error& error) {
            std::cerr << "velkari_bench: " << error.what() << '\n';
            status = 1;
        }
        shut_down();
    }
    std::cout.flush();
    return status;
}
