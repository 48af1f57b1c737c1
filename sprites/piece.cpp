#include "sprites/piece.h"

#include <cmath>

#include "board/constants.h"
#include "game/process_wide.h"
#include "sprites/frame_timer.h"
#include "sprites/image.h"
#include "sprites/slide_sound.h"
#include "sprites/startup_error.h"
#include "sprites/text.h"

namespace {

constexpr int TILE_FONT_NOMINAL = 100;

// Fractional positions of a slide land on the nearest whole device pixel:
// at scale 2 a tile moves in half-unit steps.
SDL_Rect pixel_rect(Pixel_pos pos) {
    return {static_cast<int>(std::lround(pos.x * pixel_scale)), static_cast<int>(std::lround(pos.y * pixel_scale)),
            0, 0};
}

}  // namespace

Piece::Piece(const std::string& back_img, Pixel_pos pos)
    : pos(pos),
      img(load_image_at_scale(back_img, pixel_scale)),
      font(open_default_font(TILE_FONT_NOMINAL * pixel_scale)) {}

void Piece::create(int number) {
    Surface_ptr copy{SDL_DuplicateSurface(img.get())};
    const Surface_ptr text = render_text(font.get(), std::to_string(number));
    const std::string tile = "tile " + std::to_string(number);
    if (!copy) throw Startup_error(tile + ": cannot copy its picture: " + SDL_GetError());
    if (!text) throw Startup_error(tile + ": cannot draw its number: " + TTF_GetError());
    SDL_Rect at{copy->w / 2 - text->w / 2, copy->h / 2 - text->h / 2, 0, 0};
    SDL_BlitSurface(text.get(), nullptr, copy.get(), &at);
    // White text on the picture keeps it as opaque or as transparent as it was.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(img.get(), &mode);
    SDL_SetSurfaceBlendMode(copy.get(), mode);
    img = std::move(copy);
}

void Piece::show() const {
    SDL_Rect at = pixel_rect(pos);
    SDL_BlitSurface(img.get(), nullptr, screen, &at);
}

SDL_Rect Piece::drawn_rect() const {
    SDL_Rect at = pixel_rect(pos);
    at.w = img->w;
    at.h = img->h;
    return at;
}

bool Piece::is_clicked(Pixel_pos mouse_pos) const {
    return is_on_tile(pos, static_cast<int>(mouse_pos.x), static_cast<int>(mouse_pos.y));
}

bool Piece::move(Pixel_pos moved_pos, double speed) {
    if (!is_inside_board(moved_pos)) return false;
    Frame_timer timer;
    const Slide_paced_presents own_pace;
    slide_sound->play();
    while (const auto next = slide_step(pos, moved_pos, speed)) {
        pos = *next;
        draw_slide_frame();
        // Waiting between drawing and presenting spaces the presents, not the
        // draws: a frame that draws faster than the last never shows early.
        timer.wait_frame();
        present();
    }
    // The last frame stays up for its full period before the game moves on.
    timer.wait_frame();
    pos = moved_pos;
    return true;
}
