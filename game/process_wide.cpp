#include "game/world.h"

#include <SDL.h>

#include <cstring>

#include "board/constants.h"
#include "board/map.h"
#include "game/dialogs.h"
#include "game/footer.h"
#include "game/message.h"

SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;
Map* game_map = nullptr;
Manage_game* game = nullptr;
SDL_Surface* frame_img = nullptr;
Message* msg = nullptr;
Slide_sound* slide_sound = nullptr;
bool running = false;
int window_restore_count = 0;
int present_count = 0;
void (*present_watch)() = nullptr;

namespace {

// Right after the clear, a tile stands on black unless a tile drawn before
// it reaches into its square (a slide across other tiles, a larger picture);
// there it is blended as the board's own show() would blend it.
void show_tiles_on_cleared_board() {
    const std::vector<Piece>& pieces = game_map->pieces;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const SDL_Rect square = pieces[k].drawn_rect();
        bool on_black = true;
        for (std::size_t j = 0; j < k && on_black; ++j) {
            const SDL_Rect below = pieces[j].drawn_rect();
            on_black = !SDL_HasIntersection(&below, &square);
        }
        if (on_black)
            pieces[k].show_on_black();
        else
            pieces[k].show();
    }
}

}  // namespace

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
    SDL_Rect footer{0, FOOTER_TOP, 0, 0};
    SDL_BlitSurface(frame_img, nullptr, screen, &footer);
}

void draw_scene() {
    draw_slide_frame();
    msg->show();
}

void present() {
    SDL_UpdateWindowSurface(window);
    ++present_count;
    if (present_watch) present_watch();
}

void restore_game_window() {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, SCREEN_WIDTH, SCREEN_HEIGHT);
    // The platform may hand out a new surface; keep drawing on the live one.
    screen = SDL_GetWindowSurface(window);
    ++window_restore_count;
}

void set_message(const std::string& text) { msg->set_string(text); }

void show_info_box(const std::string& title, const std::string& message) {
    info_box(title, message);
}
