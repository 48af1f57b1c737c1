#pragma once
// The window's click areas: the whole window for the trace, and the three
// footer buttons drawn in frame.png.

#include "board/constants.h"

struct Rect {
    int left;
    int top;
    int width;
    int height;

    constexpr bool contains(int x, int y) const {
        return left <= x && x < left + width && top <= y && y < top + height;
    }
};

constexpr Rect all_click_area{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
constexpr Rect start_click_area{250, 420, 110, 60};
constexpr Rect save_click_area{153, 421, 50, 20};
constexpr Rect load_click_area{151, 454, 50, 20};
