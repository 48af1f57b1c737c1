#include "game/scene.h"

#include <cstring>
#include <vector>

#include "board/constants.h"
#include "board/map.h"
#include "game/drawing_surface.h"
#include "game/footer.h"
#include "game/lost_display.h"
#include "game/message.h"
#include "game/process_wide.h"
#include "game/window_calls.h"

namespace {

// A picture on black, and the picture and window format it was composed from.
struct Composed {
    const SDL_Surface* from = nullptr;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    Surface_ptr on_black;
};
std::vector<Composed> composed_tiles;
Composed composed_footer;

// Composes afresh when the picture or the window's format has changed.
const SDL_Surface* on_black(Composed& made, const SDL_Surface* img, bool fits) {
    if (made.from != img || made.format != screen->format->format) {
        made.from = img;
        made.format = screen->format->format;
        made.on_black = fits ? compose_on_black(img, made.format) : nullptr;
    }
    return made.on_black.get();
}

// A plain copy of the composed rows: the same pixels that blending the tile
// onto black gives. Rows are copied by hand: SDL's own copy between two
// surfaces of the window's format takes its slow general path.
void copy_onto_screen(const SDL_Surface* on_black, SDL_Rect at) {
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

// Right after the clear, a tile stands on black unless a tile drawn before
// it reaches into its square (a slide across other tiles, a larger picture);
// there it is blended as the board's own show() would blend it.
void show_tiles_on_cleared_board() {
    const std::vector<Piece>& pieces = game_map->pieces;
    const bool can_copy = !SDL_MUSTLOCK(screen);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const SDL_Rect square = pieces[k].drawn_rect();
        bool on_black = can_copy;
        for (std::size_t j = 0; j < k && on_black; ++j) {
            const SDL_Rect below = pieces[j].drawn_rect();
            on_black = !SDL_HasIntersection(&below, &square);
        }
        const SDL_Surface* copy = on_black ? tile_on_black(static_cast<int>(k)) : nullptr;
        if (copy != nullptr)
            copy_onto_screen(copy, square);
        else
            pieces[k].show();
    }
}

// The footer stands on the cleared board's black too, unless a tile larger
// than its cell reaches into it.
void show_footer() {
    SDL_Rect footer{0, FOOTER_TOP * pixel_scale, frame_img->w, frame_img->h};
    bool on_clear = !SDL_MUSTLOCK(screen);
    for (const Piece& piece : game_map->pieces) {
        const SDL_Rect tile = piece.drawn_rect();
        on_clear = on_clear && !SDL_HasIntersection(&tile, &footer);
    }
    const SDL_Surface* copy = on_clear ? on_black(composed_footer, frame_img, true) : nullptr;
    if (copy != nullptr)
        copy_onto_screen(copy, footer);
    else
        SDL_BlitSurface(frame_img, nullptr, screen, &footer);
}

}  // namespace

Surface_ptr compose_on_black(const SDL_Surface* img, Uint32 format) {
    Surface_ptr made{SDL_CreateRGBSurfaceWithFormat(0, img->w, img->h, SDL_BITSPERPIXEL(format), format)};
    if (!made) return nullptr;
    // The same blit that draws the tile in a frame, so a copy of these bytes
    // gives the very same frame.
    SDL_FillRect(made.get(), nullptr, SDL_MapRGB(made->format, 0, 0, 0));
    SDL_BlitSurface(const_cast<SDL_Surface*>(img), nullptr, made.get(), nullptr);
    SDL_SetSurfaceBlendMode(made.get(), SDL_BLENDMODE_NONE);
    return made;
}

void compose_tiles_on_black() {
    for (int k = 0; k < static_cast<int>(game_map->pieces.size()); ++k) tile_on_black(k);
}

const SDL_Surface* tile_on_black(int k) {
    if (composed_tiles.size() != game_map->pieces.size()) composed_tiles.resize(game_map->pieces.size());
    const SDL_Surface* img = game_map->pieces[k].img.get();
    // A larger picture reaches into its neighbours' cells, where the board
    // is not black: such a tile is always blended.
    const int cell = PIECE_SIZE * pixel_scale;
    return on_black(composed_tiles[k], img, img->w <= cell && img->h <= cell);
}

void forget_composed_tiles() {
    composed_tiles.clear();
    composed_footer = Composed{};
}

void draw_slide_frame() {
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    // SDL_FillRect clears with streaming stores that push the surface out of
    // the cache just before the tiles blend onto it; black is all zero bytes
    // in the usual window formats, so a plain clear does the same job faster.
    if (black == 0 && !SDL_MUSTLOCK(screen))
        std::memset(screen->pixels, 0, static_cast<std::size_t>(screen->pitch) * screen->h);
    else
        SDL_FillRect(screen, nullptr, black);
    show_tiles_on_cleared_board();
    show_footer();
}

void draw_scene() {
    draw_slide_frame();
    msg->show();
}

void present() {
    // A slide pumps no events, so its frames must look for a lost compositor
    // themselves: EGL crashes presenting to a Wayland connection that is gone.
    end_if_display_lost();
    // A window manager that ignores the fixed size may resize the window from
    // outside; its old surface then shows nothing more. Take the game window
    // back so that the next frame draws on the live surface and is seen. A
    // present that failed as the compositor went is no resize.
    if (!show_frame(window)) {
        end_if_display_lost();
        restore_game_window();
    }
}

Slide_paced_presents::Slide_paced_presents() { follow_compositor_frames(false); }
Slide_paced_presents::~Slide_paced_presents() { follow_compositor_frames(true); }

void restore_game_window() {
    // The platform may hand out a new surface; keep drawing on the live one.
    screen = apply_window_mode(window);
}
