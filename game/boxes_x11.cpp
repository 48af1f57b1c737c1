// The boxes' side on X11: the box's display and screen are the game
// window's, the window manager keeps the box over the game window, and the
// box asks for the keyboard with the server's time.

#include <gdk/gdkx.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string>

#include "game/box_side.h"

namespace {

// What SDL says of the game window; false when there is none or it is not on X11.
bool game_window_on_x11(SDL_SysWMinfo& info) {
    SDL_Window* window = box_host != nullptr ? box_host->game_window : nullptr;
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// The game window's X11 id; 0 when there is no game window or it is not on X11.
Window game_x11_window() {
    SDL_SysWMinfo info;
    return game_window_on_x11(info) ? info.info.x11.window : 0;
}

// GDK opens the one screen that its display's name says, and SDL puts the
// game window on the display's first screen whatever DISPLAY names: the
// boxes' display is the game's, with the game window's screen. Empty when
// the game window is not on X11.
std::string game_x11_screen_name() {
    SDL_SysWMinfo info;
    if (!game_window_on_x11(info)) return "";
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return "";
    const std::string name = DisplayString(info.info.x11.display);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return "";
    return name.substr(0, name.find('.', colon)) + "." +
           std::to_string(XScreenNumberOfScreen(attributes.screen));
}

std::string ready_gtk() {
    // The box can only stack over the game window on the same kind of display.
    if (game_x11_window() != 0) gdk_set_allowed_backends("x11");
    return game_x11_screen_name();
}

// GDK puts in its own handler for a lost display, which ends the game
// through exit() and so through the game window's teardown; Xlib keeps one
// handler for the whole process, so the game's goes back.
void gtk_is_up() {
    if (box_host != nullptr) XSetIOErrorHandler(box_host->end_on_lost_display);
}

std::string game_display_name() {
    SDL_SysWMinfo info;
    return game_window_on_x11(info) ? DisplayString(info.info.x11.display) : "";
}

// The window manager stacks a transient box above the game window and keeps
// it with it; the box holds the foreign window until it goes.
void stand_over_game_window(GtkWindow* box) {
    const Window game_xid = game_x11_window();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(box));
    if (game_xid == 0 || !GDK_IS_X11_DISPLAY(display)) return;
    gtk_widget_realize(GTK_WIDGET(box));
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, game_xid);
    if (parent == nullptr) return;
    gdk_window_set_transient_for(gtk_widget_get_window(GTK_WIDGET(box)), parent);
    g_object_set_data_full(G_OBJECT(box), "velkari-game-window", parent, g_object_unref);
}

// Centres the box on the game window, before it is shown, so it opens there.
void place_over_game_window(GtkWindow* box) {
    SDL_Window* window = box_host != nullptr ? box_host->game_window : nullptr;
    if (window == nullptr) {
        gtk_window_set_position(box, GTK_WIN_POS_CENTER);
        return;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(box), nullptr, &size);
    // SDL counts device pixels; GTK places in its own, scaled ones.
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(box)));
    gtk_window_set_position(box, GTK_WIN_POS_NONE);
    gtk_window_move(box, (x + (w - size.width * scale) / 2) / scale,
                    (y + (h - size.height * scale) / 2) / scale);
}

// A window manager gives a new transient box the keyboard; without one the
// focus would stay on the game window and the player could not answer.
gboolean take_keyboard(GtkWidget* box, GdkEvent*, gpointer) {
    guint32 now = GDK_CURRENT_TIME;
    // GTK would ask with the time of the last key it saw itself, in an
    // earlier box: older than the game window's focus, so the X server
    // would ignore the request.
    GdkWindow* box_gdk_window = gtk_widget_get_window(box);
    if (GDK_IS_X11_WINDOW(box_gdk_window)) now = gdk_x11_get_server_time(box_gdk_window);
    gtk_window_present_with_time(GTK_WINDOW(box), now);
    return FALSE;
}

void box_opens(GtkWidget* box) {
    // A Wayland compositor gives a new box the keyboard itself, and asking it
    // again from the box's first map would ask for ever.
    if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(box)))
        g_signal_connect(box, "map-event", G_CALLBACK(take_keyboard), nullptr);
}

void box_pumped(GtkWidget*) {}
void box_closed() {}

}  // namespace

extern const Box_side x11_side{ready_gtk,        gtk_is_up,   game_display_name, stand_over_game_window,
                               place_over_game_window, box_opens, box_pumped,       box_closed};
