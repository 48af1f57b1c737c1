// The boxes' side on Wayland: the game ends when the compositor goes, a box
// is tied to the game window as its child, and comes back in front with the
// keyboard when the player turns to the game window while it is open.

#include <gdk/gdkwayland.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "game/box_side.h"
#include "game/wayland_display_name.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-foreign-unstable-v1-client-protocol.h"

namespace {

// What SDL says of the game window; false when there is none or it is not on Wayland.
bool game_window_on_wayland(SDL_SysWMinfo& info) {
    SDL_Window* window = box_host != nullptr ? box_host->game_window : nullptr;
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_WAYLAND;
}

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
    box_host->end_if_display_lost(box_wayland_fd());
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
    if (box_host == nullptr || box_fd < 0 || !game_window_on_wayland(info)) return;
    GSource* watch = g_source_new(&funcs, sizeof(GSource));
    g_source_set_priority(watch, G_PRIORITY_HIGH);
    const auto hung_up = static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR);
    g_source_add_unix_fd(watch, box_fd, hung_up);
    g_source_add_unix_fd(watch, wl_display_get_fd(info.info.wl.display), hung_up);
    // Kept for the whole run, as GTK is.
    g_source_attach(watch, nullptr);
}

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

// A compositor answers within a frame or two; one that has not answered in
// a second is taken as one that never will, and the box goes on without
// what it asked for rather than the game standing still for ever.
constexpr std::chrono::milliseconds ANSWER_WAIT{1000};

// Hands the boxes' queue its events until `answered` says yes; false when
// the wait is over first or the connection has failed.
template <typename Answered>
bool wait_for_answer(Game_connection& game, Answered answered) {
    const auto deadline = std::chrono::steady_clock::now() + ANSWER_WAIT;
    for (;;) {
        if (wl_display_dispatch_queue_pending(game.display, game.queue) < 0) return false;
        if (answered()) return true;
        if (wl_display_prepare_read_queue(game.display, game.queue) != 0) continue;
        wl_display_flush(game.display);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{wl_display_get_fd(game.display), POLLIN, 0};
        if (left.count() <= 0) {
            wl_display_cancel_read(game.display);
            return false;
        }
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(game.display);
            continue;
        }
        if (wl_display_read_events(game.display) < 0) return false;
    }
}

// Everything the boxes asked before this has been answered.
void round_trip(Game_connection& game) {
    auto* on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(game.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), game.queue);
    wl_callback* sync = wl_display_sync(on_queue);
    wl_proxy_wrapper_destroy(on_queue);
    bool done = false;
    static const wl_callback_listener heard{
        [](void* kept, wl_callback*, uint32_t) { *static_cast<bool*>(kept) = true; }};
    wl_callback_add_listener(sync, &heard, &done);
    wait_for_answer(game, [&] { return done; });
    wl_callback_destroy(sync);
}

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
    if (!game_window_on_wayland(info)) return nullptr;
    static Game_connection game;
    game.display = info.info.wl.display;
    game.surface = info.info.wl.surface;
    game.queue = wl_display_create_queue(game.display);
    auto* on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(game.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), game.queue);
    wl_registry* registry = wl_display_get_registry(on_queue);
    wl_registry_add_listener(registry, &globals_seen, &game);
    round_trip(game);  // the globals
    round_trip(game);  // the seat's capabilities
    if (game.exporter != nullptr && game.importer) {
        zxdg_exported_v1* exported = zxdg_exporter_v1_export(game.exporter, game.surface);
        static const zxdg_exported_v1_listener named{[](void* kept, zxdg_exported_v1*, const char* name) {
            *static_cast<std::string*>(kept) = name;
        }};
        zxdg_exported_v1_add_listener(exported, &named, &game.handle);
        round_trip(game);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(on_queue);
    made = &game;
    return made;
}

void gtk_is_up() { watch_for_lost_compositor(); }

std::string game_display_name() {
    SDL_SysWMinfo info;
    return game_window_on_wayland(info) ? wayland_display_name() : "";
}

// Where the compositor can tie windows of two clients, the box stands over
// the game window as its child; elsewhere the compositor places it alone.
void stand_over_game_window(GtkWindow* box) {
    if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(box)))) return;
    Game_connection* game = game_connection();
    if (game == nullptr || game->handle.empty()) return;
    gtk_widget_realize(GTK_WIDGET(box));
    std::string name = game->handle;
    gdk_wayland_window_set_transient_for_exported(gtk_widget_get_window(GTK_WIDGET(box)), name.data());
}

// From the box's opening on; the game window's keyboard focus that the new
// keyboard is told of first is no turn of the player's.
void box_opens(GtkWidget*) {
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
    round_trip(*game);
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
    wait_for_answer(*game, [&] { return !name.empty(); });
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
void box_pumped(GtkWidget* box) {
    Game_connection* game = game_connection();
    if (game == nullptr) return;
    wl_display_dispatch_queue_pending(game->display, game->queue);
    if (!game->turned_to_game) return;
    game->turned_to_game = false;
    bring_box_back(box);
    if (show_anew_source == 0)
        show_anew_source = g_timeout_add(ACTIVATION_WAIT_MS, show_anew_if_still_inactive, box);
}

void box_closed() {
    if (show_anew_source != 0) g_source_remove(show_anew_source);
    show_anew_source = 0;
    stop_watching_game_window();
}

std::string ready_gtk() { return ""; }
void place_over_game_window(GtkWindow*) {}

}  // namespace

extern const Box_side wayland_side{ready_gtk,        gtk_is_up,   game_display_name, stand_over_game_window,
                                   place_over_game_window, box_opens, box_pumped,       box_closed};
