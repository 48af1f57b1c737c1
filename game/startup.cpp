#include "game/startup.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <dlfcn.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "board/map.h"
#include "game/footer.h"
#include "game/manage_game.h"
#include "game/message.h"
#include "game/window_icon.h"
#include "game/world.h"
#include "sprites/image.h"
#include "sprites/mixer.h"
#include "sprites/sdl_handles.h"
#include "sprites/sound.h"
#include "sprites/startup_error.h"

namespace {

constexpr const char* CAPTION = "Velkari";
constexpr int AUDIO_CHUNK_SIZE = 1024;
// The window surface's layout on an X11 24-bit TrueColor visual, and on SDL's
// dummy driver: the tiles are composed for it before the window exists, and
// again only if the window turns out otherwise.
constexpr Uint32 USUAL_WINDOW_FORMAT = SDL_PIXELFORMAT_RGB888;

// Owns everything start-up makes; the process-wide pointers only observe.
// The window comes first, so that it goes last.
struct World {
    Window_ptr window;
    std::unique_ptr<Map> map;
    std::unique_ptr<Manage_game> commands;
    Surface_ptr frame;
    std::unique_ptr<Message> message;
    std::unique_ptr<Slide_sound> sound;
};
std::optional<World> world;

// What each library piece said when it came up: a later step that needs it
// reports this, the real cause, rather than its own symptom.
struct Init_report {
    std::string video;
    std::string audio;
};

// What start-up makes without a window: fonts, pictures and the tiles'
// numbers, a third of the start.
struct Board_parts {
    std::unique_ptr<Map> map;
    Surface_ptr frame;
    std::unique_ptr<Message> message;
};

Board_parts make_board_parts() {
    // SDL keeps an error text per thread and frees it only for threads of its
    // own: this one gives its back when it is done, however it ends.
    struct Tls_return {
        ~Tls_return() { SDL_TLSCleanup(); }
    } tls_return;
    if (TTF_Init() != 0) throw Startup_error(std::string("text renderer: cannot start: ") + TTF_GetError());
    Board_parts parts;
    parts.map = std::make_unique<Map>();
    parts.map->compose_tiles_on_black(USUAL_WINDOW_FORMAT);
    parts.frame = load_image(FRAME_IMAGE);
    parts.message = std::make_unique<Message>(MESSAGE_CENTRE);
    parts.message->set_string("0");
    return parts;
}

// ALSA writes its own lines to stderr while SDL probes for a sound card; the
// failure is reported once, as ours. libasound is loaded only if SDL uses it.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_complaints() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Set_handler = int (*)(Handler);
    if (auto set = reinterpret_cast<Set_handler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignore_alsa_error);
}

// SDL falls back to its invisible drivers when no display answers; a player
// would see nothing, so they count only when asked for by name.
bool is_invisible_fallback(const char* driver) {
    const std::string name = driver ? driver : "";
    return SDL_getenv("SDL_VIDEODRIVER") == nullptr && (name == "offscreen" || name == "dummy");
}

// SDL's event queue comes up first, while start-up still runs on one thread:
// with it SDL connects to the session bus, and where none runs, libdbus forks
// to look for one. A child forked while another thread holds a lock (the
// allocator's, in a checked build) can wait for it for ever, and start-up
// with it. Empty on success, else why not.
std::string start_events() {
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0 ? std::string() : SDL_GetError();
}

Init_report init_library(const std::string& events_failure) {
    Init_report report;
    if (!events_failure.empty())
        report.video = events_failure;
    else if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        report.video = SDL_GetError();
    else if (is_invisible_fallback(SDL_GetCurrentVideoDriver()))
        report.video = "no display found (neither X11 nor Wayland answers)";
    // Without a window there is no game to hear; leave the sound card alone.
    if (!report.video.empty()) return report;
    silence_alsa_complaints();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) report.audio = SDL_GetError();
    return report;
}

// Empty on success, else the start-up error to report.
std::string open_audio_output(const Init_report& report) {
    const std::string no_device = "audio output: no sound device could be opened: ";
    if (!report.audio.empty()) return no_device + report.audio;
    if (!open_mixer().empty()) return "audio output: cannot load SDL_mixer: " + open_mixer();
    // Only the rate may follow the device: the click is handed over as
    // signed 16-bit stereo, so SDL converts anything else for us.
    if (mixer()->open_audio_device(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                                   AUDIO_CHUNK_SIZE, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0)
        return no_device + Mix_GetError();
    return "";
}

// Xlib's input method reads the locale's compose table while SDL's video
// comes up: half a megabyte, one character at a time, and slower still with
// start-up's second thread running. The table serves text input, which the
// game never turns on (it reads keys by their codes), so it is left empty
// for that time. The player's own setting is back before the first frame.
class Empty_compose_table {
public:
    // While only one thread runs: the environment is no place for races.
    Empty_compose_table() {
        if (const char* own = std::getenv(VARIABLE)) saved = own;
        setenv(VARIABLE, "/dev/null", 1);
    }
    ~Empty_compose_table() {
        if (saved) setenv(VARIABLE, saved->c_str(), 1);
        else unsetenv(VARIABLE);
    }
    Empty_compose_table(const Empty_compose_table&) = delete;
    Empty_compose_table& operator=(const Empty_compose_table&) = delete;

private:
    static constexpr const char* VARIABLE = "XCOMPOSEFILE";
    std::optional<std::string> saved;
};

Window_ptr open_window(const Init_report& report) {
    if (!report.video.empty()) throw Startup_error("window: cannot start video: " + report.video);
    Window_ptr made{SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     SCREEN_WIDTH, SCREEN_HEIGHT, 0)};
    if (!made) throw Startup_error(std::string("window: cannot open: ") + SDL_GetError());
    return made;
}

}  // namespace

void start_up() {
    const Empty_compose_table quick_video_start;  // outlives the threads below
    // Everything is drawn in software onto the window surface; a GL context
    // behind it would only add tens of MiB and slow the start. Set before any
    // second thread runs, as SDL's hints are not guarded.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const std::string events_failure = start_events();
    // Two threads make what needs no window while the window system comes up
    // and the window opens: one opens SDL_mixer with its many libraries, the
    // other makes the board. Their failures count only once the window is
    // there (a game without a display says so first); until then, leaving
    // start-up waits for them.
    std::future<void> mixer_loading = std::async(std::launch::async, [] { open_mixer(); });
    std::future<Board_parts> board = std::async(std::launch::async, make_board_parts);
    const Init_report report = init_library(events_failure);
    world.emplace();
    world->window = open_window(report);
    window = world->window.get();
    screen = SDL_GetWindowSurface(window);
    if (!screen) throw Startup_error(std::string("window: no drawing surface: ") + SDL_GetError());
    SDL_SetWindowTitle(window, CAPTION);
    set_window_icon(window);
    // The game takes keys, never text: with text input on, an input method in
    // a composing mode would take the letter commands for its own.
    SDL_StopTextInput();
    // The audio output opens while the tiles are still being made; its
    // failure is told after theirs.
    const std::string audio_failure = open_audio_output(report);
    // What the X server has said of the new window goes into the event queue
    // while the board may still be in the making, rather than in the first
    // frame's time. The first batch takes it all the same.
    SDL_PumpEvents();
    Board_parts parts = board.get();
    world->map = std::move(parts.map);
    world->map->compose_tiles_on_black(screen->format->format);
    game_map = world->map.get();
    world->commands = std::make_unique<Manage_game>();
    game = world->commands.get();
    world->frame = std::move(parts.frame);
    frame_img = world->frame.get();
    world->message = std::move(parts.message);
    msg = world->message.get();
    if (!audio_failure.empty()) throw Startup_error(audio_failure);
    world->sound = create_slide_sound();
    slide_sound = world->sound.get();
    running = true;
}

void shut_down() {
    const Mixer* mix = mixer();
    if (mix != nullptr) mix->halt_channel(-1);
    world.reset();
    game_map = nullptr;
    game = nullptr;
    frame_img = nullptr;
    msg = nullptr;
    slide_sound = nullptr;
    window = nullptr;
    screen = nullptr;
    if (mix != nullptr) mix->close_audio();
    TTF_Quit();
    SDL_Quit();
}
