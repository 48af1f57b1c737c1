#pragma once
// The puzzle's rules over plain cell values: no display, no sprites.

#include <array>
#include <random>
#include <vector>

#include "board/constants.h"

struct Cell_pos {
    int x;
    int y;
    bool operator==(const Cell_pos&) const = default;
};

// Top-left pixel corner of every cell.
extern const std::array<Cell_pos, CELL_COUNT> cell_pos_tbl;

// Edge-sharing neighbours of every cell, ascending. The only bound check the
// board has: row ends are not neighbours, so nothing wraps.
extern const std::array<std::vector<int>, CELL_COUNT> movable_tbl;

int empty_idx(const Values& values);
bool is_movable(const Values& values, int direction);
void swap_value(Values& values, int empty_idx, int change_idx);
bool is_complete(const Values& values);
bool is_permutation_of_cells(const Values& values);

// The move counter one move later. It stops at the largest int, so that a
// loaded counter of that size never wraps to a negative one that its own
// save could not load back.
int counter_after_move(int counter);

// The shuffle's step filter: a legal slide that does not undo the last step.
bool is_shuffle_step(const Values& values, int direction, int back_num);

// The shuffle's candidates, in draw order.
constexpr std::array<int, 4> SHUFFLE_CANDIDATES{LEFT, RIGHT, UP, DOWN};

// One accepted step of the shuffle's random walk: draws candidates until one
// passes the step filter, moves the gap by it, bars the step back, returns it.
int shuffle_step(Values& values, int& back_num, std::mt19937& engine);
