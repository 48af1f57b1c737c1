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
    // img as it shows on the black of a cleared board, opaque, in the
    // window's format; none where img does not fit its cell.
    Surface_ptr on_black;

    Piece(const std::string& back_img, Pixel_pos pos);

    void create(int number);
    // Makes on_black in the pixel format of the surface it will be copied
    // to, unless it is in that format already.
    void compose_on_black(Uint32 format);
    void show() const;
    // Draws the tile where nothing but the board's black lies under it: a
    // plain copy of on_black, the same pixels as show() there.
    void show_on_black() const;
    // Where show() puts img on the window.
    SDL_Rect drawn_rect() const;
    bool is_clicked(Pixel_pos mouse_pos) const;
    bool move(Pixel_pos moved_pos, double speed = DEFAULT_SLIDE_SPEED);
};
