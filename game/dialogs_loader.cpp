// The game's side of the boxes: the calls of dialogs.h, forwarded to the GTK
// module beside the game's binary, loaded when the first box opens. Without
// the module, a box that only tells the player something still shows, as
// the library's own plain message box.

#include <SDL.h>
#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "game/dialog_module.h"
#include "game/dialogs.h"
#include "game/lost_display.h"
#include "game/process_wide.h"
#include "game/quit_signal.h"
#include "game/say.h"

namespace {

struct Loaded_module {
    const Dialog_calls* calls = nullptr;
    std::string why_not;  // set when the module could not be loaded
};

std::string module_path() {
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(DIALOG_MODULE_FILE) : (binary.parent_path() / DIALOG_MODULE_FILE).string();
}

Loaded_module load_module() {
    static const Dialog_host host{window, quit_signal_heard, end_on_lost_display, end_if_display_lost};
    const std::string path = module_path();
    // Never unloaded: GTK cannot be taken down once it is up.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return {nullptr, dlerror()};
    auto entry = reinterpret_cast<Dialog_module_entry>(dlsym(handle, DIALOG_MODULE_ENTRY));
    if (entry == nullptr) return {nullptr, path + ": " + dlerror()};
    return {entry(&host), ""};
}

const Loaded_module& module() {
    static const Loaded_module loaded = load_module();
    return loaded;
}

// The module's calls, or nothing, said in one line: how the box goes
// without them, and why.
const Dialog_calls* calls_for(const std::string& title, const char* without) {
    if (module().calls != nullptr) return module().calls;
    say("box \"" + title + "\" " + without + ": " + module().why_not);
    return nullptr;
}

constexpr const char* SHOWN_PLAINLY = "shown plainly";
constexpr const char* NOT_SHOWN = "not shown";

void plain_box(Uint32 kind, const std::string& title, const std::string& message) {
    if (quit_signal_heard()) return;  // the game is on its way out
    SDL_ShowSimpleMessageBox(kind, title.c_str(), message.c_str(), window);
}

}  // namespace

void info_box(const std::string& title, const std::string& message) {
    if (const Dialog_calls* calls = calls_for(title, SHOWN_PLAINLY))
        calls->info_box(title, message);
    else
        plain_box(SDL_MESSAGEBOX_INFORMATION, title, message);
}

void warning_box(const std::string& title, const std::string& message) {
    if (const Dialog_calls* calls = calls_for(title, SHOWN_PLAINLY))
        calls->warning_box(title, message);
    else
        plain_box(SDL_MESSAGEBOX_WARNING, title, message);
}

std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                     const std::string& initial) {
    if (const Dialog_calls* calls = calls_for(title, NOT_SHOWN)) return calls->input_box(title, prompt, initial);
    return std::nullopt;
}
