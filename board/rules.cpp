/*
 * Works out the puzzle's rules on plain cell values, where 0 marks the gap. Two tables hold each
 * cell's pixel corner and its neighbours; a move is legal when its target is among the gap's
 * neighbours, and the shuffle filters its random draws through that same test. swap_value() checks
 * nothing, so callers test the move first.
 */
#include "board/rules.h"

#include <algorithm>
#include <climits>

namespace {

std::array<Cell_pos, CELL_COUNT> make_cell_pos_tbl() {
    std::array<Cell_pos, CELL_COUNT> tbl{};
    for (int i = 0; i < CELL_COUNT; ++i)
        tbl[i] = {PIECE_SIZE * (i % BOARD_COLUMNS), PIECE_SIZE * (i / BOARD_COLUMNS)};
    return tbl;
}

std::array<std::vector<int>, CELL_COUNT> make_movable_tbl() {
    std::array<std::vector<int>, CELL_COUNT> tbl;
    for (int i = 0; i < CELL_COUNT; ++i) {
        const int row = i / BOARD_COLUMNS;
        const int col = i % BOARD_COLUMNS;
        // Testing up, left, right, down in this order keeps each list ascending: cell 7 gets {3,
        // 6, 11}.
        if (row > 0) tbl[i].push_back(i - BOARD_COLUMNS);
        if (col > 0) tbl[i].push_back(i - 1);
        if (col < BOARD_COLUMNS - 1) tbl[i].push_back(i + 1);
        if (row < BOARD_COLUMNS - 1) tbl[i].push_back(i + BOARD_COLUMNS);
    }
    return tbl;
}

}  // namespace

const std::array<Cell_pos, CELL_COUNT> cell_pos_tbl = make_cell_pos_tbl();
const std::array<std::vector<int>, CELL_COUNT> movable_tbl = make_movable_tbl();

int empty_idx(const Values& values) {
    const auto it = std::find(values.begin(), values.end(), 0);
    // Without a 0 this is CELL_COUNT, past the end of movable_tbl, so values must hold a gap.
    return static_cast<int>(it - values.begin());
}

bool is_movable(const Values& values, int direction) {
    const int e = empty_idx(values);
    const auto& near = movable_tbl[e];
    // With the gap at 3, RIGHT gives 4, a real cell but not in {2, 7}, so it is refused.
    return std::find(near.begin(), near.end(), e + direction) != near.end();
}

void swap_value(Values& values, int empty_idx, int change_idx) {
    values[empty_idx] = values[change_idx];
    values[change_idx] = 0;
}

bool is_complete(const Values& values) { return values == COMPLETE; }

bool is_permutation_of_cells(const Values& values) {
    std::array<bool, CELL_COUNT> seen{};
    for (int v : values) {
        // The range test must come before seen[v] is read. Sixteen distinct values from 0 to 15
        // leave none missing.
        if (v < 0 || v >= CELL_COUNT || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

int counter_after_move(int counter) { return counter < INT_MAX ? counter + 1 : counter; }

bool is_shuffle_step(const Values& values, int direction, int back_num) {
    return is_movable(values, direction) && direction != back_num;
}

int shuffle_step(Values& values, int& back_num, std::mt19937& engine) {
    std::uniform_int_distribution<std::size_t> pick(0, SHUFFLE_CANDIDATES.size() - 1);
    for (;;) {
        const int d = SHUFFLE_CANDIDATES[pick(engine)];
        // Every cell has at least two neighbours and back_num bars only one direction, so some
        // candidate can always pass.
        if (!is_shuffle_step(values, d, back_num)) continue;
        back_num = -d;
        const int e = empty_idx(values);
        swap_value(values, e, e + d);
        return d;
    }
}
