/*
 * Stateless arithmetic on pixel positions: each slide_step result has to be passed back in as pos
 * for a slide to advance.
 */
#include "sprites/slide.h"

#include <cmath>

#include "board/constants.h"

bool is_inside_board(Pixel_pos target) {
    return target.x >= 0 && target.x + PIECE_SIZE <= SCREEN_WIDTH && target.y >= 0 &&
           target.y + PIECE_SIZE <= BOARD_HEIGHT;
}

std::optional<Pixel_pos> slide_step(Pixel_pos pos, Pixel_pos target, double speed) {
    const double dx = target.x - pos.x;
    const double dy = target.y - pos.y;
    // At speed 0.15, 100 pixels shrink to about 0.47 after 33 steps, ending the slide just short
    // of target.
    if (std::abs(dx) < 0.5 && std::abs(dy) < 0.5) return std::nullopt;
    return Pixel_pos{pos.x + dx * speed, pos.y + dy * speed};
}

bool is_on_tile(Pixel_pos pos, int mx, int my) {
    return pos.x <= mx && mx < pos.x + PIECE_SIZE && pos.y <= my && my < pos.y + PIECE_SIZE;
}
