#pragma once
// The eased slide and the tile hit test, as plain arithmetic.

#include <optional>

struct Pixel_pos {
    double x;
    double y;
    bool operator==(const Pixel_pos&) const = default;
};

constexpr double DEFAULT_SLIDE_SPEED = 0.15;

// Whether a tile at target stays whole inside the board, above the footer.
bool is_inside_board(Pixel_pos target);

// One frame of the slide: covers `speed` of what is left on both axes, or
// nothing once both remaining distances are below half a pixel.
std::optional<Pixel_pos> slide_step(Pixel_pos pos, Pixel_pos target, double speed);

// Whether a window point lies on a tile at pos; the whole square counts,
// transparent pixels included.
bool is_on_tile(Pixel_pos pos, int mx, int my);
