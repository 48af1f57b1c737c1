#pragma once
// A numbered tile: its picture, its place on the board and its eased slide.

#include <string>

#include "sprites/sdl_handles.h"
#include "sprites/slide.h"

class Piece {
public:
    Pixel_pos pos;
    Surface_ptr img;
    Font_ptr font;

    Piece(const std::string& back_img, Pixel_pos pos);

    void create(int number);
    void show() const;
    // Where show() puts img on the window.
    SDL_Rect drawn_rect() const;
    bool is_clicked(Pixel_pos mouse_pos) const;
    bool move(Pixel_pos moved_pos, double speed = DEFAULT_SLIDE_SPEED);
};
