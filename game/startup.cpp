#include "game/startup.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <dlfcn.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "board/map.h"
#include "game/desktop_scale.h"
#include "game/drawing_surface.h"
#include "game/footer.h"
#include "game/lost_display.h"
#include "game/manage_game.h"
#include "game/message.h"
#include "game/process_wide.h"
#include "game/startup_deadline.h"
#include "game/window_icon.h"
#include "sprites/image.h"
#include "sprites/sdl_handles.h"
#include "sprites/slide_sound.h"
#include "sprites/sound_output.h"
#include "sprites/startup_error.h"

namespace {

constexpr const char* CAPTION = "Velkari";

// Owns the process-wide objects; the pointers of process_wide.h only
// observe. The window comes first, so that it goes last.
struct Process_wide_objects {
    Window_ptr window;
    std::unique_ptr<Map> map;
    std::unique_ptr<Manage_game> commands;
    Surface_ptr frame;
    std::unique_ptr<Message> message;
    std::unique_ptr<Slide_sound> sound;
};
std::optional<Process_wide_objects> owned;
// The click, when a sound output left inside its close may still hold it:
// kept reachable until the process ends.
Slide_sound* volatile left_to_the_watch = nullptr;

// What each piece of the library said when it came up: the step that needs
// it reports this, the real cause, rather than its own symptom.
struct Library_report {
    std::string video;  // the window system, its event queue and timer
    std::string text;
    std::string audio;
};

// libwayland writes its own line when SDL probes for a compositor with no
// runtime directory to look in; the missing display is reported once, as
// ours. Its lines outside the probe go to stderr as libwayland's own would.
bool probing_for_wayland = false;

void wayland_log(const char* format, va_list args) {
    if (!probing_for_wayland) std::vfprintf(stderr, format, args);
}

bool has_wayland_runtime_dir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir != nullptr && dir[0] == '/';
}

void quieten_wayland_probe() {
    if (has_wayland_runtime_dir()) return;
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!wayland) return;
    using Set_handler = void (*)(void (*)(const char*, va_list));
    if (auto set = reinterpret_cast<Set_handler>(dlsym(wayland, "wl_log_set_handler_client"))) {
        set(&wayland_log);
        probing_for_wayland = true;
    }
}

std::string display_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(name) + "=" + value : std::string(name) + " not set";
}

// SDL falls back to its invisible drivers when no display answers; a player
// would see nothing, so they count only when asked for by name.
bool is_invisible_fallback(const char* driver) {
    const std::string name = driver ? driver : "";
    return std::getenv("SDL_VIDEODRIVER") == nullptr && (name == "offscreen" || name == "dummy");
}

bool is_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string(driver) == "wayland";
}

// SDL's Wayland driver takes a compositor that hangs up during its first
// round trip for one that answered, and crashes in what follows; the game
// asks first wherever SDL would go to Wayland: where it is asked for (by the
// player, or on a Wayland session), or where there is no X display.
std::string wayland_hang_up() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* x_display = std::getenv("DISPLAY");
    const bool sdl_tries_wayland = driver != nullptr ? std::string(driver).find("wayland") != std::string::npos
                                                     : x_display == nullptr || x_display[0] == '\0';
    if (!sdl_tries_wayland) return "";
    wl_display* display = wl_display_connect(nullptr);
    // None to be found: SDL finds none either, and says so.
    if (display == nullptr) return "";
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    if (answered) return "";
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("the Wayland display ") + (name != nullptr && name[0] != '\0' ? name : "wayland-0") +
           " hung up before it answered";
}

// On a Wayland session the game is a Wayland client itself, drawn at the
// buffer scale: through Xwayland a compositor could only stretch it. Where
// that connection fails SDL goes on to X11. A player's SDL_VIDEODRIVER wins.
bool prefer_wayland_on_its_session() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland_session =
        (display != nullptr && *display != '\0') || (session != nullptr && std::string(session) == "wayland");
    if (!wayland_session || std::getenv("SDL_VIDEODRIVER") != nullptr) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    return true;
}

// The library as a whole, in one step; what failed is told by the step
// that needs it.
Library_report start_library() {
    Library_report report;
    enter_startup_step(Startup_step::display);
    const bool only_displays = prefer_wayland_on_its_session();
    quieten_wayland_probe();
    report.video = wayland_hang_up();
    if (report.video.empty()) {
        const bool video_up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        // With only the two displays to try, SDL's own reason names neither.
        if (!video_up && !only_displays)
            report.video = SDL_GetError();
        else if (!video_up || is_invisible_fallback(SDL_GetCurrentVideoDriver()))
            report.video = "no display found (" + display_variable("DISPLAY") + ", " +
                           display_variable("WAYLAND_DISPLAY") + ")";
    }
    probing_for_wayland = false;
    // Without a window there is no game to hear; leave the sound card alone.
    if (!report.video.empty()) return report;
    enter_startup_step(Startup_step::game_files);
    if (TTF_Init() != 0) report.text = TTF_GetError();
    enter_startup_step(Startup_step::sound);
    report.audio = open_sound_output();
    return report;
}

// Everything is drawn in software onto the window surface; a GL context
// behind it on X11 would only add tens of MiB and slow the start. SDL's own
// surface knows no deep-colour (30-bit) visual: there SDL's default, a
// texture it draws for us, serves. On Wayland the game hands over a texture
// itself (game/drawing_surface.h). SDL makes its choice once, when the
// surface is first asked for.
void choose_window_surface(SDL_Window* window) {
    if (!is_wayland() && SDL_GetWindowPixelFormat(window) != SDL_PIXELFORMAT_UNKNOWN)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

std::string or_no_reason(const char* reason) {
    return reason != nullptr && *reason != '\0' ? reason : "the video driver gave no reason";
}

// SDL on X11 counts device pixels and knows no desktop scale: the window is
// made larger by the scale GTK gives the boxes. On Wayland SDL counts the
// desktop's units and draws at the buffer scale; a fractional one draws at
// the next whole scale, which the compositor shrinks.
void take_desktop_scale(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        const int scale = x11_desktop_scale(info.info.x11.display);
        SDL_SetWindowSize(window, SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale);
    }
    int w = 0;
    int h = 0;
    int pixels_w = 0;
    int pixels_h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &pixels_w, &pixels_h);
    event_scale = std::clamp(w / SCREEN_WIDTH, 1, MAX_DESKTOP_SCALE);
    pixel_scale = std::clamp((pixels_w + SCREEN_WIDTH - 1) / SCREEN_WIDTH, 1, MAX_DESKTOP_SCALE);
}

Window_ptr open_window(const Library_report& report) {
    if (!report.video.empty()) throw Startup_error("window: cannot start video: " + report.video);
    // On X11 hidden until it has the desktop's size, so that it never shows
    // at another; a Wayland compositor takes its size limits only from the start.
    const Uint32 hidden = is_wayland() ? 0 : SDL_WINDOW_HIDDEN;
    Window_ptr made{SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, SCREEN_WIDTH,
                                     SCREEN_HEIGHT, SDL_WINDOW_ALLOW_HIGHDPI | hidden)};
    if (!made) throw Startup_error("window: cannot open: " + or_no_reason(SDL_GetError()));
    take_desktop_scale(made.get());
    // SDL tells a Wayland compositor no size limits for a window that cannot
    // be resized; with them the compositor floats it at its size (sway) and
    // offers no maximise (KWin). On X11 SDL already sets the same.
    SDL_SetWindowMinimumSize(made.get(), SCREEN_WIDTH * event_scale, SCREEN_HEIGHT * event_scale);
    SDL_SetWindowMaximumSize(made.get(), SCREEN_WIDTH * event_scale, SCREEN_HEIGHT * event_scale);
    SDL_ShowWindow(made.get());
    return made;
}

}  // namespace

void start_up() {
    // SDL's own handlers would turn SIGINT and SIGTERM into a window close,
    // which waits for an open box; the game hears them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const Library_report report = start_library();
    owned.emplace();
    enter_startup_step(Startup_step::display);
    owned->window = open_window(report);
    window = owned->window.get();
    watch_for_lost_display(window);
    choose_window_surface(window);
    screen = open_drawing_surface(window);
    if (!screen) throw Startup_error("window: no drawing surface: " + or_no_reason(SDL_GetError()));
    SDL_SetWindowTitle(window, CAPTION);
    set_window_icon(window);
    // The game takes keys, never text: with text input on, an input method in
    // a composing mode would take the letter commands for its own.
    SDL_StopTextInput();
    enter_startup_step(Startup_step::game_files);
    if (!report.text.empty()) throw Startup_error("text renderer: cannot start: " + report.text);
    owned->map = std::make_unique<Map>();
    game_map = owned->map.get();
    compose_tiles_on_black();
    owned->commands = std::make_unique<Manage_game>();
    game = owned->commands.get();
    owned->frame = load_image_at_scale(FRAME_IMAGE, pixel_scale);
    frame_img = owned->frame.get();
    owned->message = std::make_unique<Message>(MESSAGE_CENTRE);
    msg = owned->message.get();
    msg->set_string("0");
    if (!report.audio.empty())
        throw Startup_error("audio output: no sound device could be opened: " + report.audio +
                            " (to play without sound: SDL_AUDIODRIVER=dummy)");
    owned->sound = create_slide_sound();
    slide_sound = owned->sound.get();
    watch_sound_output();
    running = true;
}

bool shut_down() {
    // A watch inside a close or an open waits on a frozen sound server: the
    // mixer, and the click it may still hold, are left to it as they are.
    const bool mixer_ours = stop_watching_sound_output();
    const bool audio_open = mixer_ours && Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
    if (audio_open) Mix_HaltChannel(-1);
    if (!mixer_ours && owned) left_to_the_watch = owned->sound.release();
    forget_composed_tiles();
    close_drawing_surface();
    owned.reset();
    game_map = nullptr;
    game = nullptr;
    frame_img = nullptr;
    msg = nullptr;
    slide_sound = nullptr;
    window = nullptr;
    screen = nullptr;
    pixel_scale = 1;
    event_scale = 1;
    if (audio_open) Mix_CloseAudio();
    TTF_Quit();
    if (mixer_ours)
        SDL_Quit();
    else
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    return mixer_ours;
}
