#include "game/input.h"

#include <string>

#include "board/map.h"
#include "game/footer.h"
#include "game/manage_game.h"
#include "game/process_wide.h"

namespace {

// The command letters where a US keyboard has them.
Action action_for_place(SDL_Scancode place) {
    switch (place) {
        case SDL_SCANCODE_R: return Action::start;
        case SDL_SCANCODE_S: return Action::save;
        case SDL_SCANCODE_L: return Action::load;
        case SDL_SCANCODE_C: return Action::shuffle_count;
        case SDL_SCANCODE_H: return Action::help;
        default: return Action::none;
    }
}

// A character outside the Latin blocks: on the letter keys, a letter of
// Cyrillic, Greek, Hebrew, Arabic or another script.
bool is_of_another_script(SDL_Keycode key) {
    if ((key & SDLK_SCANCODE_MASK) != 0 || key < 0x370) return false;
    const bool latin = (key >= 0x1E00 && key <= 0x1EFF) || (key >= 0x2C60 && key <= 0x2C7F) ||
                       (key >= 0xA720 && key <= 0xA7FF) || (key >= 0xAB30 && key <= 0xAB6F) ||
                       (key >= 0xFF21 && key <= 0xFF5A);
    return !latin;
}

}  // namespace

Action action_for_key(SDL_Keycode key, SDL_Scancode place) {
    switch (key) {
        case SDLK_LEFT: return Action::slide_right_tile;
        case SDLK_RIGHT: return Action::slide_left_tile;
        case SDLK_UP: return Action::slide_lower_tile;
        case SDLK_DOWN: return Action::slide_upper_tile;
        case SDLK_r: return Action::start;
        case SDLK_s: return Action::save;
        case SDLK_l: return Action::load;
        case SDLK_c: return Action::shuffle_count;
        case SDLK_h: return Action::help;
        default: break;
    }
    // A layout whose letters are not Latin has no r to press: the key in
    // r's place serves, whichever group the player has switched to.
    return is_of_another_script(key) ? action_for_place(place) : Action::none;
}

namespace {

void run_action(Action action) {
    switch (action) {
        case Action::none: break;
        // Each arrow names the way the tile travels, so it passes the
        // opposite direction: the tile stands on the other side of the gap.
        case Action::slide_right_tile: game_map->piece_move(RIGHT); break;
        case Action::slide_left_tile: game_map->piece_move(LEFT); break;
        case Action::slide_lower_tile: game_map->piece_move(DOWN); break;
        case Action::slide_upper_tile: game_map->piece_move(UP); break;
        case Action::start: game->start(); break;
        case Action::save: game->save(); break;
        case Action::load: game->load(); break;
        case Action::shuffle_count: game->input_shuffle_num(*game_map); break;
        case Action::help: game->help(); break;
    }
}

void handle_left_press(int x, int y) {
    if (all_click_area.contains(x, y)) {
        write_trace("クリック位置: (" + std::to_string(x) + ", " + std::to_string(y) + ")\n");
    }
    if (start_click_area.contains(x, y)) game->start();
    if (save_click_area.contains(x, y)) game->save();
    if (load_click_area.contains(x, y)) game->load();
    const Pixel_pos p{static_cast<double>(x), static_cast<double>(y)};
    for (int n = 1; n <= TILE_COUNT; ++n) {
        if (!game_map->pieces[n - 1].is_clicked(p)) continue;
        const int d = game_map->cell_of_tile(n) - game_map->empty_idx();
        if (game_map->is_movable(d)) {
            game_map->piece_move(d);
            break;
        }
    }
}

}  // namespace

void handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: running = false; break;
        case SDL_KEYDOWN:
            // A held key counts once.
            if (!event.key.repeat)
                run_action(action_for_key(event.key.keysym.sym, event.key.keysym.scancode));
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Clicks are read in the desktop's units, so a trace reads the same at any scale.
            if (event.button.button == SDL_BUTTON_LEFT)
                handle_left_press(event.button.x / event_scale, event.button.y / event_scale);
            break;
        default: break;
    }
}
