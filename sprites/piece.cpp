#include "sprites/piece.h"

#include <cmath>
#include <cstring>

#include "board/constants.h"
#include "game/world.h"
#include "sprites/frame_timer.h"
#include "sprites/image.h"
#include "sprites/sound.h"
#include "sprites/startup_error.h"
#include "sprites/text.h"

namespace {

constexpr int TILE_FONT_NOMINAL = 100;

// Fractional positions of a slide land on the nearest whole pixel.
SDL_Rect pixel_rect(Pixel_pos pos) {
    return {static_cast<int>(std::lround(pos.x)), static_cast<int>(std::lround(pos.y)), 0, 0};
}

}  // namespace

Piece::Piece(const std::string& back_img, Pixel_pos pos)
    : pos(pos), img(load_image(back_img)), font(open_default_font(TILE_FONT_NOMINAL)) {}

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

void Piece::compose_on_black(Uint32 format) {
    if (on_black && on_black->format->format == format) return;
    on_black.reset();
    // A larger picture reaches into its neighbours' cells, where the board
    // is not black: such a tile is always blended.
    if (img->w > PIECE_SIZE || img->h > PIECE_SIZE) return;
    Surface_ptr composed{
        SDL_CreateRGBSurfaceWithFormat(0, img->w, img->h, SDL_BITSPERPIXEL(format), format)};
    if (!composed) return;
    // The same blit that draws the tile in a frame, so a copy of these bytes
    // gives the very same frame.
    SDL_FillRect(composed.get(), nullptr, SDL_MapRGB(composed->format, 0, 0, 0));
    SDL_BlitSurface(img.get(), nullptr, composed.get(), nullptr);
    SDL_SetSurfaceBlendMode(composed.get(), SDL_BLENDMODE_NONE);
    on_black = std::move(composed);
}

void Piece::show() const {
    SDL_Rect at = pixel_rect(pos);
    SDL_BlitSurface(img.get(), nullptr, screen, &at);
}

void Piece::show_on_black() const {
    // A window that came back in another format gets the blend instead.
    if (!on_black || on_black->format->format != screen->format->format || SDL_MUSTLOCK(screen))
        return show();
    // Rows copied by hand: SDL's own copy between two surfaces of the window's
    // format takes its slow general path, and its fast one from the picture's
    // format clears the unused byte that the blend fills.
    const SDL_Rect at = drawn_rect();
    SDL_Rect shown;
    const SDL_Rect window_rect{0, 0, screen->w, screen->h};
    if (!SDL_IntersectRect(&at, &window_rect, &shown)) return;
    const int bytes_per_pixel = screen->format->BytesPerPixel;
    const auto row_bytes = static_cast<std::size_t>(shown.w) * bytes_per_pixel;
    for (int y = shown.y; y < shown.y + shown.h; ++y)
        std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + shown.x * bytes_per_pixel,
                    static_cast<const Uint8*>(on_black->pixels) + (y - at.y) * on_black->pitch +
                        (shown.x - at.x) * bytes_per_pixel,
                    row_bytes);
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
    slide_sound->play();
    while (const auto next = slide_step(pos, moved_pos, speed)) {
        pos = *next;
        draw_slide_frame();
        // Waiting between drawing and presenting spaces the presents, not the
        // draws: a frame that draws faster than the last never shows early.
        timer.wait_frame();
        present();
        timer.frame_shown();
    }
    // The last frame stays up for its full period before the game moves on.
    timer.wait_frame();
    pos = moved_pos;
    return true;
}
