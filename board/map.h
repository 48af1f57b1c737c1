#pragma once
// The one board: cell values, the fifteen tile sprites and the move counter.

#include <array>
#include <vector>

#include "board/rules.h"
#include "sprites/piece.h"

constexpr const char* PIECE_IMAGE = "piece200.png";
constexpr int DEFAULT_SHUFFLE_NUM = 100;

class Map {
public:
    static const std::array<Cell_pos, CELL_COUNT>& pos;
    static const std::array<std::vector<int>, CELL_COUNT>& movable_tbl;

    int counter = 0;
    Values values = COMPLETE;
    std::vector<Piece> pieces;  // pieces[k] draws tile k + 1, for the whole run
    int shuffle_num = DEFAULT_SHUFFLE_NUM;
    int back_num = 0;

    Map();

    Cell_pos get_pos(int idx) const;
    void show() const;
    bool is_movable(int direction) const;
    void set_piece();
    void shuffle();
    int empty_idx() const;
    int cell_of_tile(int tile) const;  // the cell that holds tile number `tile`
    void swap_value(int empty_idx, int change_idx);
    void piece_move(int direction);
};
