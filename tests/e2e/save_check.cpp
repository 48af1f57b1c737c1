// Reads a save file the way the game's load does and says whether it holds a
// record: prints the record's line and exits 0, or prints why not and exits 1.

#include <cstdio>
#include <variant>

#include "game/save_file.h"
#include "game/save_record.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SAVE_FILE\n", argv[0]);
        return 2;
    }
    const Read_result read = read_save_file(argv[1]);
    if (!read.bytes) {
        std::printf("%s: not loaded: %s\n", argv[1], read.error.c_str());
        return 1;
    }
    const auto parsed = parse_record(*read.bytes);
    if (const auto* refusal = std::get_if<Record_refusal>(&parsed)) {
        std::printf("%s: not loaded: %s\n", argv[1], refusal->reason.c_str());
        return 1;
    }
    std::fputs(format_record(std::get<Save_record>(parsed)).c_str(), stdout);
    return 0;
}
