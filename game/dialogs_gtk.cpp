// The game's boxes on GTK 3, the one entry of their module. GTK comes up
// with the first box; its only window of its own is an owner that is never
// shown.

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/dialog_module.h"

#if defined(GDK_WINDOWING_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define BOXES_ON_X11 1
#endif
#if defined(GDK_WINDOWING_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#define BOXES_ON_WAYLAND 1
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-foreign-unstable-v1-client-protocol.h"
#endif

namespace {

// What the game handed over; set before any box opens.
const Dialog_host* host = nullptr;

SDL_Window* game_window() { return host != nullptr ? host->game_window : nullptr; }

// What the window system says of the game window, when it is on `system`;
// false when there is no game window or it is elsewhere.
[[maybe_unused]] bool game_window_on(SDL_SYSWM_TYPE system, SDL_SysWMinfo& info) {
    SDL_Window* window = game_window();
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == system;
}

// Keeps the game window answering the window system while a box is open.
// Pumping only fills SDL's queue: the events still wait there for the game.
constexpr guint PUMP_INTERVAL_MS = 10;

enum class Gtk_state { untried, ready, failed };
Gtk_state gtk_state = Gtk_state::untried;

// GtkDialog wants a transient parent of its own kind. This one stays
// unrealised, so the window system never sees it and the box's real parent
// is the game window.
GtkWidget* owner = nullptr;

#ifdef BOXES_ON_X11
// The game window's X11 id; 0 when there is no game window or it is not on X11.
Window game_x11_window() {
    SDL_SysWMinfo info;
    return game_window_on(SDL_SYSWM_X11, info) ? info.info.x11.window : 0;
}

// GDK opens the one screen that its display's name says, and SDL puts the
// game window on the display's first screen whatever DISPLAY names: the
// boxes' display is the game's, with the game window's screen. Empty when
// the game window is not on X11.
std::string game_x11_screen_name() {
    SDL_SysWMinfo info;
    if (!game_window_on(SDL_SYSWM_X11, info)) return "";
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return "";
    const std::string name = DisplayString(info.info.x11.display);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return "";
    return name.substr(0, name.find('.', colon)) + "." +
           std::to_string(XScreenNumberOfScreen(attributes.screen));
}
#endif

#ifdef BOXES_ON_WAYLAND
// GDK ends the game with a line of its own when the compositor goes. The
// game's own watch goes first in every pass of GTK's loop, before GDK's,
// and is woken by a hang-up on either connection.
int box_wayland_fd() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display)
               ? wl_display_get_fd(gdk_wayland_display_get_wl_display(display))
               : -1;
}

gboolean end_if_compositor_gone(GSource*) {
    host->end_if_display_lost(box_wayland_fd());
    return FALSE;
}
gboolean end_if_compositor_gone_before_poll(GSource* watch, gint* timeout) {
    *timeout = -1;
    return end_if_compositor_gone(watch);
}
gboolean keep_watching(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

void watch_for_lost_compositor() {
    static GSourceFuncs funcs{end_if_compositor_gone_before_poll, end_if_compositor_gone, keep_watching,
                              nullptr, nullptr, nullptr};
    const int box_fd = box_wayland_fd();
    SDL_SysWMinfo info;
    if (box_fd < 0 || !game_window_on(SDL_SYSWM_WAYLAND, info)) return;
    GSource* watch = g_source_new(&funcs, sizeof(GSource));
    g_source_set_priority(watch, G_PRIORITY_HIGH);
    const auto hung_up = static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR);
    g_source_add_unix_fd(watch, box_fd, hung_up);
    g_source_add_unix_fd(watch, wl_display_get_fd(info.info.wl.display), hung_up);
    // Kept for the whole run, as GTK is.
    g_source_attach(watch, nullptr);
}
#endif

bool bring_up_gtk() {
    if (gtk_state != Gtk_state::untried) return gtk_state == Gtk_state::ready;
    // The box can only stack over the game window on the same kind of display.
#ifdef BOXES_ON_X11
    if (game_x11_window() != 0) gdk_set_allowed_backends("x11");
#endif
    // GTK takes the user's locale for its input methods; number formatting
    // stays as the game had it.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string numeric_before = numeric != nullptr ? numeric : "C";
    char program[] = "velkari";
    std::vector<char*> args{program};
    std::string display_option;
#ifdef BOXES_ON_X11
    const std::string screen = game_x11_screen_name();
    if (!screen.empty()) display_option = "--display=" + screen;
#endif
    if (!display_option.empty()) args.push_back(display_option.data());
    args.push_back(nullptr);
    int arg_count = static_cast<int>(args.size()) - 1;
    char** argv = args.data();
    const bool ok = gtk_init_check(&arg_count, &argv) != FALSE;
    std::setlocale(LC_NUMERIC, numeric_before.c_str());
    gtk_state = ok ? Gtk_state::ready : Gtk_state::failed;
#ifdef BOXES_ON_X11
    // GDK puts in its own handler for a lost display, which ends the game
    // through exit() and so through the game window's teardown; Xlib keeps
    // one handler for the whole process, so the game's goes back.
    if (ok && host != nullptr) XSetIOErrorHandler(host->end_on_lost_display);
#endif
#ifdef BOXES_ON_WAYLAND
    if (ok && host != nullptr) watch_for_lost_compositor();
#endif
    return ok;
}

void ensure_dialog_owner();

bool box_can_open(const std::string& title) {
    ensure_dialog_owner();
    if (owner != nullptr) return true;
    const char* display = std::getenv("DISPLAY");
    const std::string why = display != nullptr ? std::string("GTK cannot open the display ") + display
                                               : std::string("GTK finds no display (DISPLAY is not set)");
    std::fprintf(stderr, "velkari: box \"%s\" not shown: %s\n", title.c_str(), why.c_str());
    std::fflush(stderr);
    return false;
}

#ifdef BOXES_ON_X11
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
#endif

#ifdef BOXES_ON_WAYLAND
// What the boxes hold on the game's own connection to the compositor: GTK
// and SDL hold connections of their own, and only through the game's can a
// box name the game window as its parent, or show that the player has
// turned to the game window. Everything here is on a queue of the boxes'
// own, so that none of SDL's events is taken; it lives as long as the game.
struct Game_connection {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;  // the game window's
    wl_event_queue* queue = nullptr;
    zxdg_exporter_v1* exporter = nullptr;
    // GTK 3 ties a box to a handle through version 1 of the importer only.
    bool importer = false;
    xdg_activation_v1* activation = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seat_version = 0;
    uint32_t seat_capabilities = 0;
    // The compositor hands a client's every pointer and keyboard the same
    // events: while a box is open, these see the game window's own presses
    // and its activation. They go with the box, so that no event waits on
    // the queue for the next box.
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::string handle;  // the game window's, for other clients; empty without a tie
    uint32_t last_input_serial = 0;
    uint32_t last_input_time = 0;  // the compositor's clock, in ms
    bool turned_to_game = false;
};

void note_game_input(void* data, uint32_t serial, uint32_t time) {
    auto* game = static_cast<Game_connection*>(data);
    game->last_input_serial = serial;
    if (time != 0) game->last_input_time = time;
    game->turned_to_game = true;
}

// Made from a seat of version 3 at most: no event of a later version
// comes, and the fields for them stay empty.
wl_pointer_listener pointer_listener() {
    wl_pointer_listener seen{};
    seen.enter = [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {};
    seen.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {};
    seen.motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {};
    seen.button = [](void* game, wl_pointer*, uint32_t serial, uint32_t time, uint32_t, uint32_t state) {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED) note_game_input(game, serial, time);
    };
    seen.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    return seen;
}
const wl_pointer_listener pointer_seen = pointer_listener();

wl_keyboard_listener keyboard_listener() {
    wl_keyboard_listener seen{};
    seen.keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); };
    seen.enter = [](void* game, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*) {
        note_game_input(game, serial, 0);
    };
    seen.leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {};
    seen.key = [](void* game, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t, uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) note_game_input(game, serial, time);
    };
    seen.modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {};
    return seen;
}
const wl_keyboard_listener keyboard_seen = keyboard_listener();

const wl_seat_listener seat_seen{
    [](void* data, wl_seat*, uint32_t capabilities) {
        static_cast<Game_connection*>(data)->seat_capabilities = capabilities;
    },
    [](void*, wl_seat*, const char*) {}};

// Version 3 lets the boxes release the pointer and keyboard they made.
constexpr uint32_t SEAT_VERSION = 3;

const wl_registry_listener globals_seen{
    [](void* data, wl_registry* from, uint32_t name, const char* interface, uint32_t version) {
        auto* game = static_cast<Game_connection*>(data);
        const auto bind = [&](const wl_interface& kind, uint32_t in_version = 1) {
            return wl_registry_bind(from, name, &kind, in_version);
        };
        if (std::strcmp(interface, zxdg_exporter_v1_interface.name) == 0)
            game->exporter = static_cast<zxdg_exporter_v1*>(bind(zxdg_exporter_v1_interface));
        else if (std::strcmp(interface, zxdg_importer_v1_interface.name) == 0)
            game->importer = true;
        else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
            game->activation = static_cast<xdg_activation_v1*>(bind(xdg_activation_v1_interface));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && game->seat == nullptr) {
            game->seat_version = std::min(version, SEAT_VERSION);
            game->seat = static_cast<wl_seat*>(bind(wl_seat_interface, game->seat_version));
            wl_seat_add_listener(game->seat, &seat_seen, game);
        }
    },
    [](void*, wl_registry*, uint32_t) {}};

// Null where the game window is not on Wayland.
Game_connection* game_connection() {
    static Game_connection* made = nullptr;
    static bool tried = false;
    if (tried) return made;
    tried = true;
    SDL_SysWMinfo info;
    if (!game_window_on(SDL_SYSWM_WAYLAND, info)) return nullptr;
    static Game_connection game;
    game.display = info.info.wl.display;
    game.surface = info.info.wl.surface;
    game.queue = wl_display_create_queue(game.display);
    auto* on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(game.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), game.queue);
    wl_registry* registry = wl_display_get_registry(on_queue);
    wl_registry_add_listener(registry, &globals_seen, &game);
    wl_display_roundtrip_queue(game.display, game.queue);  // the globals
    wl_display_roundtrip_queue(game.display, game.queue);  // the seat's capabilities
    if (game.exporter != nullptr && game.importer) {
        zxdg_exported_v1* exported = zxdg_exporter_v1_export(game.exporter, game.surface);
        static const zxdg_exported_v1_listener named{[](void* kept, zxdg_exported_v1*, const char* name) {
            *static_cast<std::string*>(kept) = name;
        }};
        zxdg_exported_v1_add_listener(exported, &named, &game.handle);
        wl_display_roundtrip_queue(game.display, game.queue);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(on_queue);
    made = &game;
    return made;
}

// Where the compositor can tie windows of two clients, the box stands over
// the game window as its child; elsewhere the compositor places it alone.
void tie_to_game_window_on_wayland(GtkWindow* box) {
    if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(box)))) return;
    Game_connection* game = game_connection();
    if (game == nullptr || game->handle.empty()) return;
    gtk_widget_realize(GTK_WIDGET(box));
    std::string name = game->handle;
    gdk_wayland_window_set_transient_for_exported(gtk_widget_get_window(GTK_WIDGET(box)), name.data());
}

// From the box's opening on; the game window's keyboard focus that the new
// keyboard is told of first is no turn of the player's.
void watch_game_window() {
    Game_connection* game = game_connection();
    if (game == nullptr || game->seat == nullptr) return;
    if ((game->seat_capabilities & WL_SEAT_CAPABILITY_POINTER) != 0) {
        game->pointer = wl_seat_get_pointer(game->seat);
        wl_pointer_add_listener(game->pointer, &pointer_seen, game);
    }
    if ((game->seat_capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        game->keyboard = wl_seat_get_keyboard(game->seat);
        wl_keyboard_add_listener(game->keyboard, &keyboard_seen, game);
    }
    wl_display_roundtrip_queue(game->display, game->queue);
    game->turned_to_game = false;
}

void stop_watching_game_window() {
    Game_connection* game = game_connection();
    if (game == nullptr) return;
    const bool can_release = game->seat_version >= WL_POINTER_RELEASE_SINCE_VERSION;
    if (game->pointer != nullptr && can_release) wl_pointer_release(game->pointer);
    if (game->pointer != nullptr && !can_release) wl_pointer_destroy(game->pointer);
    if (game->keyboard != nullptr && can_release) wl_keyboard_release(game->keyboard);
    if (game->keyboard != nullptr && !can_release) wl_keyboard_destroy(game->keyboard);
    game->pointer = nullptr;
    game->keyboard = nullptr;
}

// A compositor gives the keyboard to another client's window only on a
// token that the window the player used asked for: the game window asks,
// with the serial of the player's last press or of its activation, and the
// box is activated with it, as far as the compositor grants.
void bring_box_back(GtkWidget* box) {
    Game_connection* game = game_connection();
    if (game == nullptr || game->activation == nullptr || game->seat == nullptr) return;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(game->activation);
    std::string name;
    static const xdg_activation_token_v1_listener given{
        [](void* kept, xdg_activation_token_v1*, const char* token_name) {
            *static_cast<std::string*>(kept) = token_name;
        }};
    xdg_activation_token_v1_add_listener(token, &given, &name);
    xdg_activation_token_v1_set_serial(token, game->last_input_serial, game->seat);
    xdg_activation_token_v1_set_surface(token, game->surface);
    xdg_activation_token_v1_commit(token);
    while (name.empty() && wl_display_dispatch_queue(game->display, game->queue) >= 0) {
    }
    xdg_activation_token_v1_destroy(token);
    if (name.empty()) return;
    gdk_wayland_display_set_startup_notification_id(gtk_widget_get_display(box), name.c_str());
    gtk_window_present_with_time(GTK_WINDOW(box), game->last_input_time);
}

// Time for the compositor to hand the box the keyboard on the token. One
// that only marks an activated window as urgent (sway, as it comes) or
// offers no activation (Weston) gives the keyboard to a window just shown.
constexpr guint ACTIVATION_WAIT_MS = 300;
guint show_anew_source = 0;

gboolean show_anew_if_still_inactive(gpointer box) {
    show_anew_source = 0;
    if (gtk_window_is_active(GTK_WINDOW(box))) return G_SOURCE_REMOVE;
    gtk_widget_hide(GTK_WIDGET(box));
    gtk_widget_show(GTK_WIDGET(box));
    return G_SOURCE_REMOVE;
}

// The player clicked the game window, or the compositor activated it, while
// a box is open: the box comes back in front with the keyboard.
void bring_box_back_if_turned_to_game(GtkWidget* box) {
    Game_connection* game = game_connection();
    if (game == nullptr) return;
    wl_display_dispatch_queue_pending(game->display, game->queue);
    if (!game->turned_to_game) return;
    game->turned_to_game = false;
    bring_box_back(box);
    if (show_anew_source == 0)
        show_anew_source = g_timeout_add(ACTIVATION_WAIT_MS, show_anew_if_still_inactive, box);
}

void stop_bringing_box_back() {
    if (show_anew_source != 0) g_source_remove(show_anew_source);
    show_anew_source = 0;
    stop_watching_game_window();
}
#endif

// The game draws nothing while a box is open, and its window keeps no
// picture of its own: where the window system uncovers it, it shows the last
// frame again, so no image of a closed box stays behind.
std::atomic<bool> game_window_exposed{false};

int note_exposure(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED)
        game_window_exposed = true;
    return 0;
}

void show_last_frame_again() {
    if (SDL_Window* window = game_window()) SDL_UpdateWindowSurface(window);
}

bool quit_signal_heard() { return host != nullptr && host->quit_signal_heard(); }

// A quit signal answers the open box as Cancel would; the game then ends as
// its window's close ends it.
gboolean pump_game_events(gpointer box) {
    // A pump on a lost Wayland connection would spin for ever.
    if (host != nullptr) host->end_if_display_lost(-1);
    SDL_PumpEvents();
#ifdef BOXES_ON_WAYLAND
    bring_box_back_if_turned_to_game(GTK_WIDGET(box));
#endif
    if (game_window_exposed.exchange(false)) show_last_frame_again();
    if (quit_signal_heard()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}

// Centres the box on the game window, before it is shown, so it opens there.
void place_over_game_window(GtkWindow* box) {
    SDL_Window* window = game_window();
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

// The window manager stacks a transient box above the game window and keeps
// it with it. Returns the foreign window for the box to release.
GdkWindow* make_transient_for_game_window(GtkWindow* box) {
#ifdef BOXES_ON_X11
    const Window game_xid = game_x11_window();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(box));
    if (game_xid == 0 || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    gtk_widget_realize(GTK_WIDGET(box));
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, game_xid);
    if (parent != nullptr) gdk_window_set_transient_for(gtk_widget_get_window(GTK_WIDGET(box)), parent);
    return parent;
#else
    (void)box;
    return nullptr;
#endif
}

// The box's run, until the player answers or closes it. Unlike
// gtk_dialog_run, it goes on while the box is shown anew.
struct Box_run {
    GMainLoop* loop = nullptr;
    gint response = GTK_RESPONSE_NONE;
};

void end_run(Box_run* run, gint response) {
    run->response = response;
    g_main_loop_quit(run->loop);
}

gint run_box(GtkWidget* box) {
    Box_run run;
    run.loop = g_main_loop_new(nullptr, FALSE);
    const gulong answered = g_signal_connect(
        box, "response",
        G_CALLBACK(+[](GtkDialog*, gint response, gpointer kept) { end_run(static_cast<Box_run*>(kept), response); }),
        &run);
    // GtkDialog answers a close as a response of its own; the box stays for
    // close_box to take down.
    const gulong kept_open = g_signal_connect(
        box, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }), nullptr);
    const gulong destroyed = g_signal_connect(
        box, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer kept) { end_run(static_cast<Box_run*>(kept), GTK_RESPONSE_NONE); }),
        &run);
    gtk_widget_show(box);
    g_main_loop_run(run.loop);
    g_signal_handler_disconnect(box, answered);
    g_signal_handler_disconnect(box, kept_open);
    g_signal_handler_disconnect(box, destroyed);
    g_main_loop_unref(run.loop);
    return run.response;
}

// Shows the box over the game window and blocks until the player closes it;
// the box stays alive for its answer to be read.
gint show_until_closed(GtkWidget* box) {
    // Ours until close_box, even if something outside destroys its window.
    g_object_ref(box);
    GtkWindow* box_window = GTK_WINDOW(box);
    gtk_window_set_transient_for(box_window, GTK_WINDOW(owner));
    gtk_window_set_modal(box_window, TRUE);
    gtk_window_set_resizable(box_window, FALSE);
    if (GdkWindow* parent = make_transient_for_game_window(box_window))
        g_object_set_data_full(G_OBJECT(box), "velkari-game-window", parent, g_object_unref);
#ifdef BOXES_ON_WAYLAND
    tie_to_game_window_on_wayland(box_window);
#endif
    place_over_game_window(box_window);
#ifdef BOXES_ON_X11
    // A Wayland compositor gives a new box the keyboard itself, and asking it
    // again from the box's first map would ask for ever.
    if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(box)))
        g_signal_connect(box, "map-event", G_CALLBACK(take_keyboard), nullptr);
#endif
    // A later box of the same batch goes as the first did.
    if (quit_signal_heard()) return GTK_RESPONSE_CANCEL;

#ifdef BOXES_ON_WAYLAND
    watch_game_window();
#endif
    SDL_AddEventWatch(note_exposure, nullptr);
    const guint pump = g_timeout_add(PUMP_INTERVAL_MS, pump_game_events, box);
    const gint response = run_box(box);
    g_source_remove(pump);
#ifdef BOXES_ON_WAYLAND
    stop_bringing_box_back();
#endif
    SDL_DelEventWatch(note_exposure, nullptr);
    return response;
}

void close_box(GtkWidget* box) {
    gtk_widget_destroy(box);
    g_object_unref(box);
    // Take the box off the screen now, not after the game's next frame.
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(gdk_display_get_default());
    show_last_frame_again();
}

// The boxes' texts are Japanese: without a face that has their glyphs the
// player sees empty squares. Said once, with the way out.
void say_if_no_face_has(const std::string& title, const std::string& text) {
    static bool said = false;
    if (said || !FcInit()) return;
    FcCharSet* needed = FcCharSetCreate();
    const auto* at = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        const int length = FcUtf8ToUcs4(at, &c, left);
        if (length <= 0) break;
        if (c > 0x7F) FcCharSetAddChar(needed, c);
        at += length;
        left -= length;
    }
    // The faces GTK falls back on, in the order it tries them.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcCharSet* covered = nullptr;
    FcResult result = FcResultNoMatch;
    FcFontSet* faces = FcFontSort(nullptr, pattern, FcTrue, &covered, &result);
    if (covered == nullptr || !FcCharSetIsSubset(needed, covered)) {
        std::fprintf(stderr,
                     "velkari: box \"%s\": no installed font has the glyphs of its text "
                     "(install fonts-ipafont-gothic)\n",
                     title.c_str());
        std::fflush(stderr);
        said = true;
    }
    if (covered != nullptr) FcCharSetDestroy(covered);
    if (faces != nullptr) FcFontSetDestroy(faces);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(needed);
}

void message_box(GtkMessageType type, const std::string& title, const std::string& message) {
    if (!box_can_open(title)) return;
    say_if_no_face_has(title, title + message);
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(owner), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK,
                                            "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    show_until_closed(box);
    close_box(box);
}

void ensure_dialog_owner() {
    if (owner != nullptr || !bring_up_gtk()) return;
    owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Kept for the whole run; it is never shown or realised.
    g_object_ref_sink(owner);
}

void info_box(const std::string& title, const std::string& message) {
    message_box(GTK_MESSAGE_INFO, title, message);
}

void warning_box(const std::string& title, const std::string& message) {
    message_box(GTK_MESSAGE_WARNING, title, message);
}

// Selected, so that the first key the player types replaces it; only once
// the box has the keyboard, since a Wayland compositor cancels a selection
// claimed before that, and the entry then drops it.
gboolean select_answer_once(GtkWidget* box, GdkEvent*, gpointer entry) {
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
    g_signal_handlers_disconnect_by_func(box, reinterpret_cast<gpointer>(select_answer_once), entry);
    return FALSE;
}

std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                     const std::string& initial) {
    if (!box_can_open(title)) return std::nullopt;
    say_if_no_face_has(title, title + prompt);
    // GTK's own captions, in the player's language where GTK has it.
    GtkWidget* box = gtk_dialog_new_with_buttons(title.c_str(), GTK_WINDOW(owner), GTK_DIALOG_MODAL,
                                                 g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                 g_dgettext("gtk30", "_OK"), GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(box));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 8);
    GtkWidget* label = gtk_label_new(prompt.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), initial.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
    gtk_widget_show_all(content);
    gtk_widget_grab_focus(entry);
    g_signal_connect_after(box, "focus-in-event", G_CALLBACK(select_answer_once), entry);

    std::optional<std::string> answer;
    if (show_until_closed(box) == GTK_RESPONSE_OK) answer = gtk_entry_get_text(GTK_ENTRY(entry));
    close_box(box);
    return answer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const Dialog_calls* velkari_dialog_calls(
    const Dialog_host* game) {
    host = game;
    static const Dialog_calls calls{info_box, warning_box, input_box, ensure_dialog_owner};
    return &calls;
}
