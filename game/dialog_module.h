#pragma once
// The boxes on GTK live in a module of their own beside the game's binary,
// loaded when the first box opens, so that a game that shows none never
// loads GTK and the libraries it brings. The module's one entry hands the
// game the calls of dialogs.h, and the game hands it what the boxes need
// of the game.

#include <optional>
#include <string>

struct SDL_Window;
struct _XDisplay;

struct Dialog_host {
    SDL_Window* game_window;  // the window the boxes stand over
    bool (*quit_signal_heard)();  // an open box closes as Cancel once this says yes
    int (*end_on_lost_display)(_XDisplay*);  // Xlib's handler for a lost display
    // On Wayland, ends the game when the compositor has gone from the game's
    // connection or from the boxes' own (its descriptor, or -1).
    void (*end_if_display_lost)(int box_display_fd);
};

struct Dialog_calls {
    void (*info_box)(const std::string& title, const std::string& message);
    void (*warning_box)(const std::string& title, const std::string& message);
    std::optional<std::string> (*input_box)(const std::string& title, const std::string& prompt,
                                            const std::string& initial);
};

constexpr const char* DIALOG_MODULE_FILE = "velkari-dialogs.so";
constexpr const char* DIALOG_MODULE_ENTRY = "velkari_dialog_calls";

// The module's one exported function; the host outlives the module's use.
using Dialog_module_entry = const Dialog_calls* (*)(const Dialog_host* host);
