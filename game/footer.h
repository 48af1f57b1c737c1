#pragma once
// The footer under the board: its picture, the three command buttons drawn
// in it, and the point the message line is centred on.

#include <SDL_rect.h>

#include "board/constants.h"

constexpr const char* FRAME_IMAGE = "frame.png";
constexpr int FOOTER_TOP = BOARD_HEIGHT;  // the picture's top edge in the window

struct Rect {
    int left;
    int top;
    int width;
    int height;

    constexpr bool contains(int x, int y) const {
        return left <= x && x < left + width && top <= y && y < top + height;
    }
};

// The whole window, for the click trace, and the buttons in frame.png.
constexpr Rect all_click_area{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
constexpr Rect start_click_area{250, 420, 110, 60};
constexpr Rect save_click_area{153, 421, 50, 20};
constexpr Rect load_click_area{151, 454, 50, 20};

constexpr SDL_Point MESSAGE_CENTRE{70, 445};
