// Reads a save file the way the game's load does and says whether it holds a
// record: prints the record's line and exits 0, or prints why not and exits 1.

#include <cstdio>

#include "game/save_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SAVE_FILE\n", argv[0]);
        return 2;
    }
    const auto read = read_save_record(argv[1]);
    if (const Refusal* refusal = refusal_of(read)) {
        std::printf("%s: not loaded: %s\n", argv[1], refusal->reason.c_str());
        return 1;
    }
    std::fputs(format_record(std::get<Save_record>(read)).c_str(), stdout);
    return 0;
}
