/*
 * Checks the board rules on plain values, without a window or sound. Most cases start from the
 * solved board, whose gap is in cell 15, and the movability cases move that gap to the cell under
 * test. Cells are numbered row by row, four to a row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "board/rules.h"

namespace {

// Swaps the gap with the tile in cell; 15 leaves the solved board as it is.
Values with_empty_at(int cell) {
    Values v = COMPLETE;
    std::swap(v[cell], v[15]);
    return v;
}

}  // namespace

TEST(Board, NeighboursAreExactlyTheCellsSharingAnEdge) {
    for (int a = 0; a < CELL_COUNT; ++a) {
        std::vector<int> expected;
        for (int b = 0; b < CELL_COUNT; ++b) {
            // Cells 3 and 4 are consecutive numbers but differ by one row and three columns, a sum
            // of 4, so they are no neighbours.
            const int dr = std::abs(a / 4 - b / 4), dc = std::abs(a % 4 - b % 4);
            if (dr + dc == 1) expected.push_back(b);
        }
        // The vectors compare in order, so the table must list neighbours in ascending order too.
        EXPECT_EQ(movable_tbl[a], expected) << "cell " << a;
    }
}

TEST(Board, CellPositionsAreTheTileGrid) {
    EXPECT_EQ(cell_pos_tbl[0], (Cell_pos{0, 0}));
    EXPECT_EQ(cell_pos_tbl[5], (Cell_pos{100, 100}));
    // x comes from the column and y from the row: cell 14 is row 3, column 2.
    EXPECT_EQ(cell_pos_tbl[14], (Cell_pos{200, 300}));
    EXPECT_EQ(cell_pos_tbl[15], (Cell_pos{300, 300}));
}

// direction is the offset from the gap to the tile that would move, so LEFT with the gap at 15
// means the tile in 14.
struct Movability {
    int empty;
    int direction;
    bool movable;
};

class MovabilityTest : public testing::TestWithParam<Movability> {};

TEST_P(MovabilityTest, FollowsTheNeighbourTableOnly) {
    const auto [empty, direction, movable] = GetParam();
    EXPECT_EQ(is_movable(with_empty_at(empty), direction), movable);
}

// The sums stay on the board, as 3 + 1 = 4 does, but land in another row, so a range check alone
// would wrongly accept them.
INSTANTIATE_TEST_SUITE_P(
    RowEndsDoNotWrap, MovabilityTest,
    testing::Values(Movability{3, RIGHT, false}, Movability{4, LEFT, false},
                    Movability{7, RIGHT, false}, Movability{8, LEFT, false},
                    Movability{11, RIGHT, false}, Movability{12, LEFT, false}));
INSTANTIATE_TEST_SUITE_P(
    OffTheBoard, MovabilityTest,
    testing::Values(Movability{0, LEFT, false}, Movability{0, UP, false},
                    Movability{15, RIGHT, false}, Movability{15, DOWN, false},
                    Movability{2, UP, false}, Movability{13, DOWN, false}));
// Offsets that are no single step: from 5, 0 is the gap itself, 2 skips a column, -3 and 5 are
// diagonal and -8 leaves the board.
INSTANTIATE_TEST_SUITE_P(
    OtherOffsets, MovabilityTest,
    testing::Values(Movability{5, 0, false}, Movability{5, 2, false}, Movability{5, -3, false},
                    Movability{5, 5, false}, Movability{5, -8, false}, Movability{10, 3, false}));
INSTANTIATE_TEST_SUITE_P(
    Neighbours, MovabilityTest,
    testing::Values(Movability{15, LEFT, true}, Movability{15, UP, true},
                    Movability{0, RIGHT, true}, Movability{0, DOWN, true},
                    Movability{5, UP, true}, Movability{5, LEFT, true},
                    Movability{5, RIGHT, true}, Movability{5, DOWN, true}));

TEST(Board, SwapValueMovesTheTileIntoTheGap) {
    Values v = COMPLETE;
    swap_value(v, 15, 14);
    EXPECT_EQ(v[15], 15);
    EXPECT_EQ(v[14], 0);
    EXPECT_EQ(empty_idx(v), 14);
    EXPECT_FALSE(is_complete(v));
}

// The last argument is the direction to refuse, with 0 refusing none; RIGHT fails regardless
// because the gap is at the edge.
TEST(Board, ShuffleStepRefusesTheStepBack) {
    const Values solved = COMPLETE;
    EXPECT_TRUE(is_shuffle_step(solved, LEFT, 0));
    EXPECT_FALSE(is_shuffle_step(solved, LEFT, LEFT));
    EXPECT_TRUE(is_shuffle_step(solved, UP, LEFT));
    EXPECT_FALSE(is_shuffle_step(solved, RIGHT, 0));
}

TEST(Board, PermutationCheck) {
    EXPECT_TRUE(is_permutation_of_cells(COMPLETE));
    Values twice = COMPLETE;
    // Every value is still in range, but 2 appears twice and 1 is missing.
    twice[0] = 2;
    EXPECT_FALSE(is_permutation_of_cells(twice));
    Values outside = COMPLETE;
    outside[15] = 16;
    EXPECT_FALSE(is_permutation_of_cells(outside));
}

// At INT_MAX the count stays put, since adding one would overflow a signed int.
TEST(Board, MoveCountGrowsByOneUntilTheLargestItCanHold) {
    const std::pair<int, int> cases[] = {
        {0, 1}, {41, 42}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& [before, after] : cases) EXPECT_EQ(counter_after_move(before), after) << before;
}
