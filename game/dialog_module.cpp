// The entry of the boxes' module: the GTK boxes of dialogs_gtk.cpp behind the
// one table that the game looks up.

#include "game/dialog_module.h"

#include "game/dialogs.h"
#include "game/world.h"

// The module's own view of the game window, handed over by the game.
SDL_Window* window = nullptr;

extern "C" __attribute__((visibility("default"))) const Dialog_calls* velkari_dialog_calls(
    SDL_Window* game_window) {
    window = game_window;
    static const Dialog_calls calls{info_box, warning_box, input_box, ensure_dialog_owner};
    return &calls;
}
