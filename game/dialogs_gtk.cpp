// The game's boxes on GTK 3, the one entry of their module. GTK comes up
// with the first box; its only window of its own is an owner that is never
// shown. What a box needs of the window system comes from the sides of
// box_side.h.

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <SDL.h>

#include <atomic>
#include <clocale>
#include <string>
#include <vector>

#include "game/box_side.h"
#include "game/dialog_module.h"
#include "game/say.h"

const Dialog_host* box_host = nullptr;

namespace {

SDL_Window* game_window() { return box_host != nullptr ? box_host->game_window : nullptr; }

// Keeps the game window answering the window system while a box is open.
// Pumping only fills SDL's queue: the events still wait there for the game.
constexpr guint PUMP_INTERVAL_MS = 10;
// A closed box's last events take a few milliseconds to go through.
constexpr gint64 CLOSE_DRAIN_US = 500'000;

enum class Gtk_state { untried, ready, failed };
Gtk_state gtk_state = Gtk_state::untried;

// GtkDialog wants a transient parent of its own kind. This one stays
// unrealised, so the window system never sees it and the box's real parent
// is the game window.
GtkWidget* owner = nullptr;

bool bring_up_gtk() {
    if (gtk_state != Gtk_state::untried) return gtk_state == Gtk_state::ready;
    // Every side readies GTK; the first that names a display gives it.
    std::string display;
    for (const Box_side* side : box_sides)
        if (std::string named = side->ready_gtk(); display.empty()) display = named;
    // GTK takes the user's locale for its input methods; number formatting
    // stays as the game had it.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string numeric_before = numeric != nullptr ? numeric : "C";
    char program[] = "velkari";
    std::vector<char*> args{program};
    std::string display_option = "--display=" + display;
    if (!display.empty()) args.push_back(display_option.data());
    args.push_back(nullptr);
    int arg_count = static_cast<int>(args.size()) - 1;
    char** argv = args.data();
    const bool ok = gtk_init_check(&arg_count, &argv) != FALSE;
    std::setlocale(LC_NUMERIC, numeric_before.c_str());
    gtk_state = ok ? Gtk_state::ready : Gtk_state::failed;
    if (ok)
        for (const Box_side* side : box_sides) side->gtk_is_up();
    return ok;
}

// The owner comes with GTK, before the first box.
bool box_can_open(const std::string& title) {
    if (owner == nullptr && bring_up_gtk()) {
        owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Kept for the whole run; it is never shown or realised.
        g_object_ref_sink(owner);
    }
    if (owner != nullptr) return true;
    std::string display;
    for (const Box_side* side : box_sides)
        if (display.empty()) display = side->game_display_name();
    const std::string why =
        display.empty() ? std::string("GTK finds no display") : "GTK cannot open the display " + display;
    say("box \"" + title + "\" not shown: " + why);
    return false;
}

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

bool quit_signal_heard() { return box_host != nullptr && box_host->quit_signal_heard(); }

// A quit signal answers the open box as Cancel would; the game then ends as
// its window's close ends it.
gboolean pump_game_events(gpointer box) {
    // A pump on a lost Wayland connection would spin for ever.
    if (box_host != nullptr) box_host->end_if_display_lost(-1);
    SDL_PumpEvents();
    for (const Box_side* side : box_sides) side->box_pumped(GTK_WIDGET(box));
    if (game_window_exposed.exchange(false)) show_last_frame_again();
    if (quit_signal_heard()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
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
    for (const Box_side* side : box_sides) side->stand_over_game_window(box_window);
    for (const Box_side* side : box_sides) side->place_over_game_window(box_window);
    // A later box of the same batch goes as the first did.
    if (quit_signal_heard()) return GTK_RESPONSE_CANCEL;

    for (const Box_side* side : box_sides) side->box_opens(box);
    SDL_AddEventWatch(note_exposure, nullptr);
    const guint pump = g_timeout_add(PUMP_INTERVAL_MS, pump_game_events, box);
    const gint response = run_box(box);
    g_source_remove(pump);
    for (const Box_side* side : box_sides) side->box_closed();
    SDL_DelEventWatch(note_exposure, nullptr);
    return response;
}

void close_box(GtkWidget* box) {
    gtk_widget_destroy(box);
    g_object_unref(box);
    // Take the box off the screen now, not after the game's next frame; a
    // window system that keeps sending events has had its time.
    const gint64 until = g_get_monotonic_time() + CLOSE_DRAIN_US;
    while (gtk_events_pending() && g_get_monotonic_time() < until) gtk_main_iteration();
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
        say("box \"" + title + "\": no installed font has the glyphs of its text (install fonts-ipafont-gothic)");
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
    box_host = game;
    static const Dialog_calls calls{info_box, warning_box, input_box};
    return &calls;
}
