// The real board driven by any sequence of moves and commands: the four
// arrows, odd directions, start, save, load, the shuffle-count box and loads
// of hand-made records with counters up to the largest int. After every step
// the cells are a permutation of 0 to 15, every tile's sprite stands at its
// cell and the counter is a whole number not below 0; the record of every
// state the game reaches loads back to the same board and counter.

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <variant>

#include "board/map.h"
#include "board/random.h"
#include "game/manage_game.h"
#include "game/process_wide.h"
#include "game/save_file.h"
#include "game/save_record.h"
#include "game/startup.h"
#include "sprites/startup_error.h"
#include "tests/scripted_dialogs.h"
#include "tools/scratch_dir.h"

namespace {

// The fuzz bytes, read as a script; past the end every read is 0.
struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

// Takes the game's one-line reports of refused loads, which would otherwise
// bury the fuzzer's own lines.
struct Null_buffer : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "moves_fuzz: %s\n", what);
    std::fprintf(stderr, "board:");
    for (const int v : game_map->values) std::fprintf(stderr, " %d", v);
    std::fprintf(stderr, ", counter %d\n", game_map->counter);
    std::abort();
}

void check_board() {
    const Map& map = *game_map;
    if (!is_permutation_of_cells(map.values)) fail("the cells are no permutation of 0 to 15");
    for (int i = 0; i < CELL_COUNT; ++i) {
        const int v = map.values[i];
        if (v == 0) continue;
        const Pixel_pos at = map.pieces[v - 1].pos;
        if (at.x != Map::pos[i].x || at.y != Map::pos[i].y) fail("a sprite stands off its cell");
    }
    if (map.counter < 0) fail("the counter is below 0");
    // What a save would write must be what a load takes back.
    const Save_record record{map.values, map.counter};
    const auto parsed = parse_record(format_record(record));
    if (const Refusal* refusal = refusal_of(parsed))
        fail(("the record of this state is refused: " + refusal->reason).c_str());
    const auto* back = std::get_if<Save_record>(&parsed);
    if (!(*back == record)) fail("the record of this state reads back otherwise");
}

// A record as a hand-edited file might hold it: cells that are a shuffle of
// 0 to 15 or any small numbers, and a counter that is small, next to the
// largest int, or any int.
void plant_record(Script& s) {
    Values values = COMPLETE;
    const bool permutation = s.byte() % 4 != 0;
    for (int i = 0; i < CELL_COUNT; ++i) {
        if (permutation)
            std::swap(values[i], values[i + s.byte() % (CELL_COUNT - i)]);
        else
            values[i] = s.byte() % 18 - 1;
    }
    const std::uint8_t mode = s.byte();
    const std::uint8_t low = s.byte();
    int counter = low;
    if (mode % 3 == 1) counter = INT_MAX - low % 8;
    if (mode % 3 == 2) {
        std::uint32_t raw = low;
        for (int k = 0; k < 3; ++k) raw = raw << 8 | s.byte();
        counter = static_cast<int>(raw);
    }
    std::string line;
    for (const int v : values) line += std::to_string(v) + ',';
    line += std::to_string(counter) + '\n';
    std::ofstream(DATA_FILE, std::ios::trunc) << line;
}

void run_step(Script& s) {
    constexpr int DIRECTIONS[] = {UP, DOWN, LEFT, RIGHT};
    const std::uint8_t op = s.byte();
    switch (op % 9) {
        case 0: case 1: case 2: case 3:
            game_map->piece_move(DIRECTIONS[op % 9]);
            break;
        case 4:  // any other number as a direction
            game_map->piece_move(static_cast<std::int8_t>(s.byte()));
            break;
        case 5:
            game->start();
            break;
        case 6:
            game->save();
            break;
        case 7:
            game->load();
            break;
        case 8:
            if (op & 0x80) {
                plant_record(s);
                game->load();
            } else {
                // The shuffle-count box, answered with a few bytes; small
                // shuffles keep the runs fast.
                std::string answer;
                for (int n = s.byte() % 6; n > 0; --n) answer += static_cast<char>(s.byte());
                dialog_script().answers = {answer, std::nullopt};
                game->input_shuffle_num(*game_map);
            }
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    try {
        std::filesystem::current_path(make_scratch_dir(VELKARI_DATA_DIR));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "moves_fuzz: %s\n", error.what());
        std::abort();
    }
    // The shuffle's trace would drown the fuzzer's own lines, which go to stderr.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    static Null_buffer null_buffer;
    std::cerr.rdbuf(&null_buffer);
    try {
        start_up();
    } catch (const Startup_error& error) {
        std::fprintf(stderr, "moves_fuzz: %s\n", error.what());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script s{data, size};
    // Every run starts from the game as it opens.
    reset_dialog_script();
    seed_shuffle_engine(s.byte());
    game_map->values = COMPLETE;
    game_map->counter = 0;
    game_map->back_num = 0;
    game_map->shuffle_num = 1 + s.byte() % 20;
    game_map->set_piece();
    ::unlink(DATA_FILE);

    while (!s.done()) {
        run_step(s);
        check_board();
        dialog_script().shown.clear();
    }

    // The game's own save and load of the last state.
    const Values values = game_map->values;
    const int counter = game_map->counter;
    game->save();
    if (refusal_of(read_save_file(DATA_FILE))) fail("the last state was not saved");
    game->load();
    if (game_map->values != values || game_map->counter != counter)
        fail("the saved last state does not load back");
    check_board();
    return 0;
}
