// velkari_bench: the game's figures beside their floors, as table rows.
//   (no mode)          in-process on SDL's dummy drivers
//   --x11              under an X server (set DISPLAY), in a fresh process
//   --scaled WHERE     on the display the environment names, at the desktop's
//                      scale it gives: the scene, the slide and the idle loop
//   --print-table F    prints the rows collected in F as one table

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench/benches.h"
#include "game/process_wide.h"
#include "game/startup.h"
#include "sprites/startup_error.h"
#include "tools/scratch_dir.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--print-table") return argc > 2 ? print_table(argv[2]) : 2;
    const bool x11 = mode == "--x11";
    const bool scaled = mode == "--scaled" && argc > 2;
    if (!x11 && !scaled) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    namespace fs = std::filesystem;
    int status = 0;
    try {
        const fs::path scratch = make_scratch_dir(VELKARI_DATA_DIR);
        // The pictures drawn for a scaled desktop, as an install has them.
        for (const char* drawn : {"piece200@2x.png", "piece200@3x.png", "frame@2x.png", "frame@3x.png"})
            fs::copy_file(fs::path(VELKARI_DATA_DIR) / drawn, scratch / drawn);
        const fs::path home = fs::current_path();
        fs::current_path(scratch);
        try {
            if (x11) {
                x11_rows();
            } else if (scaled) {
                start_up();
                const std::string where = std::string(argv[2]) + " at " + std::to_string(pixel_scale) + " ×";
                frame_rows(argv[0], where);
                slide_rows(where);
                idle_row("on " + where);
            } else {
                start_up();
                frame_rows(argv[0], "dummy driver");
                slide_rows("dummy driver");
            }
        } catch (const Startup_error& error) {
            std::cerr << "velkari_bench: " << error.what() << '\n';
            status = 1;
        }
        shut_down();
        fs::current_path(home);
        fs::remove_all(scratch);
    } catch (const std::runtime_error& error) {
        std::cerr << "velkari_bench: " << error.what() << '\n';
        status = 1;
    }
    std::cout.flush();
    return status;
}
