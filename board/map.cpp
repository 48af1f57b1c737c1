/*
 * Keeps the cell values as the board's state and moves the tile sprites to match. Rule questions
 * go to the free functions of board/rules.h; sliding, counting and the box for a solved board are
 * driven from here. Code that writes values directly must call set_piece() afterwards, or the
 * sprites stay where they were.
 */
#include "board/map.h"

#include <algorithm>
#include <string>

#include "board/random.h"
#include "game/process_wide.h"

namespace {

constexpr const char* COMPLETE_TITLE = "Complete";
constexpr const char* COMPLETE_MESSAGE = "★☆★　パズル完成！ ★☆★";

Pixel_pos pixel_of(Cell_pos p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

}  // namespace

const std::array<Cell_pos, CELL_COUNT>& Map::pos = cell_pos_tbl;
const std::array<std::vector<int>, CELL_COUNT>& Map::movable_tbl = ::movable_tbl;

Map::Map() {
    pieces.reserve(TILE_COUNT);
    for (int k = 0; k < TILE_COUNT; ++k) {
        pieces.emplace_back(PIECE_IMAGE, pixel_of(pos[k]));
        pieces.back().create(k + 1);
    }
}

Cell_pos Map::get_pos(int idx) const { return pos[idx]; }

void Map::show() const {
    for (const Piece& piece : pieces) piece.show();
}

bool Map::is_movable(int direction) const { return ::is_movable(values, direction); }

void Map::set_piece() {
    // The gap's 0 has no sprite and would index pieces[-1]. With values[5] == 12, pieces[11] goes
    // to (100, 100).
    for (int i = 0; i < CELL_COUNT; ++i)
        if (values[i] > 0) pieces[values[i] - 1].pos = pixel_of(pos[i]);
    show();
}

void Map::shuffle() {
    // Starting from the solved order and taking only legal slides keeps every shuffled board
    // solvable.
    values = COMPLETE;
    counter = 0;
    std::string trace;
    for (int accepted = 0; accepted < shuffle_num; ++accepted)
        trace += std::to_string(shuffle_step(values, back_num, shuffle_engine())) + '\n';
    write_trace(trace);
    set_piece();
}

int Map::empty_idx() const { return ::empty_idx(values); }

int Map::cell_of_tile(int tile) const {
    // A number that is on no cell gives CELL_COUNT, which is not a valid index.
    return static_cast<int>(std::find(values.begin(), values.end(), tile) - values.begin());
}

void Map::swap_value(int empty_idx, int change_idx) { ::swap_value(values, empty_idx, change_idx); }

void Map::piece_move(int direction) {
    const int e = empty_idx();
    if (is_movable(direction)) {
        // With the gap at cell 5, DOWN picks the tile in cell 9, which slides up into 5.
        const int t = values[e + direction];
        pieces[t - 1].move(pixel_of(pos[e]));
        // Cell values change only after the slide returns: while frames are
        // drawn, values still shows the board before the move.
        swap_value(e, e + direction);
        counter = counter_after_move(counter);
        set_message(std::to_string(counter));
    }
    if (is_complete(values)) {
        set_message(std::to_string(counter));
        draw_scene();
        present();
        show_info_box(COMPLETE_TITLE, COMPLETE_MESSAGE);
        restore_game_window();
        counter = 0;
        set_message(std::to_string(counter));
    }
}
