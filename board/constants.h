#pragma once
// The board and the window: sizes, cells, directions and the solved order.

#include <array>
#include <utility>

constexpr int PIECE_SIZE = 100;
constexpr int SCREEN_WIDTH = 400;
constexpr int SCREEN_HEIGHT = 500;
constexpr std::pair<int, int> SCREEN_SIZE{SCREEN_WIDTH, SCREEN_HEIGHT};
constexpr int FOOTER_HEIGHT = 100;
constexpr int BOARD_HEIGHT = SCREEN_HEIGHT - FOOTER_HEIGHT;

constexpr int CELL_COUNT = 16;
constexpr int TILE_COUNT = CELL_COUNT - 1;
constexpr int BOARD_COLUMNS = 4;

using Values = std::array<int, CELL_COUNT>;
constexpr Values COMPLETE{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// A direction points from the empty cell to the tile that slides into it.
constexpr int UP = -4;
constexpr int DOWN = 4;
constexpr int LEFT = -1;
constexpr int RIGHT = 1;
