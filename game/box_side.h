#pragma once
// What the boxes need of a window system, as plain calls: one side for each
// window system the build has (X11's, Wayland's), and the build picks their
// files. The boxes call every side in turn; a side does nothing where its
// window system is not the one under the game window or under GTK.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "game/dialog_module.h"

struct Box_side {
    // Before GTK comes up: keeps GDK to the game window's kind of display,
    // and returns the display GTK is to open ("" leaves GTK its own choice).
    std::string (*ready_gtk)();
    // GTK is up: what GDK put in its place of the game's own goes back.
    void (*gtk_is_up)();
    // The display the game window is on, as the player knows it; "" where
    // the game window is not on this side's window system.
    std::string (*game_display_name)();
    // Before the box is shown: the window system keeps it over the game
    // window, and opens it there.
    void (*stand_over_game_window)(GtkWindow* box);
    void (*place_over_game_window)(GtkWindow* box);
    // The box opens, is pumped while it is open, and has closed.
    void (*box_opens)(GtkWidget* box);
    void (*box_pumped)(GtkWidget* box);
    void (*box_closed)();
};

// What the game handed over; set before any box opens.
extern const Dialog_host* box_host;

// The sides the build has, in the order the boxes call them.
extern const std::vector<const Box_side*> box_sides;
