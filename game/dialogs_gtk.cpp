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

#include "game/dialog_module.h"

#if defined(GDK_WINDOWING_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define BOXES_ON_X11 1
#endif
#if defined(GDK_WINDOWING_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#define BOXES_ON_WAYLAND 1
#include <wayland-client.h>

#include <cstring>

#include "xdg-foreign-unstable-v2-client-protocol.h"
#endif

namespace {

// What the game handed over; set before any box opens.
const Dialog_host* host = nullptr;

SDL_Window* game_window() { return host != nullptr ? host->game_window : nullptr; }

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
    SDL_Window* window = game_window();
    if (window == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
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
    const bool ok = gtk_init_check(nullptr, nullptr) != FALSE;
    std::setlocale(LC_NUMERIC, numeric_before.c_str());
    gtk_state = ok ? Gtk_state::ready : Gtk_state::failed;
#ifdef BOXES_ON_X11
    // GDK puts in its own handler for a lost display, which ends the game
    // through exit() and so through the game window's teardown; Xlib keeps
    // one handler for the whole process, so the game's goes back.
    if (ok && host != nullptr) XSetIOErrorHandler(host->end_on_lost_display);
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
    SDL_PumpEvents();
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

#ifdef BOXES_ON_WAYLAND
// The game window's handle for other clients, from the compositor's
// xdg-foreign exporter: GTK and SDL hold connections of their own, and only
// through it can a box name the game window as its parent. Empty where the
// compositor offers no exporter or the game window is not on Wayland.
const std::string& game_window_export() {
    static std::string handle;
    static bool tried = false;
    if (tried) return handle;
    tried = true;
    SDL_Window* window = game_window();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND)
        return handle;
    wl_display* display = info.info.wl.display;
    // A queue of the boxes' own, so that none of SDL's events is taken here.
    // It and the export live as long as the game: the handle is good only
    // while the export is.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), queue);
    wl_registry* registry = wl_display_get_registry(on_queue);
    zxdg_exporter_v2* exporter = nullptr;
    static const wl_registry_listener globals{
        [](void* found, wl_registry* from, uint32_t name, const char* interface, uint32_t) {
            if (std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0)
                *static_cast<zxdg_exporter_v2**>(found) = static_cast<zxdg_exporter_v2*>(
                    wl_registry_bind(from, name, &zxdg_exporter_v2_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &globals, &exporter);
    wl_display_roundtrip_queue(display, queue);
    if (exporter != nullptr) {
        zxdg_exported_v2* exported = zxdg_exporter_v2_export_toplevel(exporter, info.info.wl.surface);
        static const zxdg_exported_v2_listener named{[](void* kept, zxdg_exported_v2*, const char* name) {
            *static_cast<std::string*>(kept) = name;
        }};
        zxdg_exported_v2_add_listener(exported, &named, &handle);
        wl_display_roundtrip_queue(display, queue);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(on_queue);
    return handle;
}

// Where the compositor can tie windows of two clients, the box stands over
// the game window as its child; elsewhere the compositor places it alone.
void tie_to_game_window_on_wayland(GtkWindow* box) {
    if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(box)))) return;
    const std::string& handle = game_window_export();
    if (handle.empty()) return;
    gtk_widget_realize(GTK_WIDGET(box));
    std::string name = handle;
    gdk_wayland_window_set_transient_for_exported(gtk_widget_get_window(GTK_WIDGET(box)), name.data());
}
#endif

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

    SDL_AddEventWatch(note_exposure, nullptr);
    const guint pump = g_timeout_add(PUMP_INTERVAL_MS, pump_game_events, box);
    const gint response = gtk_dialog_run(GTK_DIALOG(box));
    g_source_remove(pump);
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
    // Selected, so that the first key the player types replaces it.
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);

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
