#pragma once
// The boxes on GTK live in a module of their own beside the game's binary,
// loaded in the background once the first frame is up, so that start-up
// neither loads nor initialises GTK and the sixty libraries it brings. The game and the module
// share this one table of the calls of dialogs.h.

#include <optional>
#include <string>

struct SDL_Window;

struct Dialog_calls {
    void (*info_box)(const std::string& title, const std::string& message);
    void (*warning_box)(const std::string& title, const std::string& message);
    std::optional<std::string> (*input_box)(const std::string& title, const std::string& prompt,
                                            const std::string& initial);
    void (*ensure_dialog_owner)();
};

constexpr const char* DIALOG_MODULE_FILE = "velkari-dialogs.so";
constexpr const char* DIALOG_MODULE_ENTRY = "velkari_dialog_calls";

// The module's one exported function. The module has no world of its own:
// each call hands it the game window that its boxes stand over.
using Dialog_module_entry = const Dialog_calls* (*)(SDL_Window* game_window);
