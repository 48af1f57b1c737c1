// The game's side of the boxes: the calls of dialogs.h, forwarded to the GTK
// module, which is loaded from beside the game's binary in the background
// once the first frame is up, or at the latest when the first box opens.

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>

#include "game/dialog_module.h"
#include "game/dialogs.h"
#include "game/world.h"

namespace {

struct Loaded_module {
    Dialog_module_entry entry = nullptr;
    std::string why_not;  // set when the module could not be loaded
};

std::string module_path() {
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(DIALOG_MODULE_FILE) : (binary.parent_path() / DIALOG_MODULE_FILE).string();
}

Loaded_module load_module() {
    // The boxes find their faces through fontconfig, which the game's own
    // face rarely needs: its start, reading every configuration file and
    // font cache, is done here rather than when the first box opens.
    FcInit();
    const std::string path = module_path();
    // Never unloaded: GTK cannot be taken down once it is up.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return {nullptr, dlerror()};
    auto entry = reinterpret_cast<Dialog_module_entry>(dlsym(handle, DIALOG_MODULE_ENTRY));
    if (entry == nullptr) return {nullptr, path + ": " + dlerror()};
    return {entry, ""};
}

// Only ever touched by the game's own thread; the loading runs on its own.
std::shared_future<Loaded_module> loading;

const Loaded_module& module() {
    prepare_dialogs();
    return loading.get();
}

// The module's calls, or nothing, said as a box that cannot open says it.
const Dialog_calls* calls_for(const std::string& title) {
    if (module().entry != nullptr) return module().entry(window);
    std::fprintf(stderr, "velkari: box \"%s\" not shown: %s\n", title.c_str(), module().why_not.c_str());
    std::fflush(stderr);
    return nullptr;
}

}  // namespace

void prepare_dialogs() {
    // GTK and its sixty libraries take several milliseconds to load: off the
    // game's thread, they are in place before a player can ask for a box.
    if (!loading.valid()) loading = std::async(std::launch::async, load_module).share();
}

void info_box(const std::string& title, const std::string& message) {
    if (const Dialog_calls* calls = calls_for(title)) calls->info_box(title, message);
}

void warning_box(const std::string& title, const std::string& message) {
    if (const Dialog_calls* calls = calls_for(title)) calls->warning_box(title, message);
}

std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                     const std::string& initial) {
    if (const Dialog_calls* calls = calls_for(title)) return calls->input_box(title, prompt, initial);
    return std::nullopt;
}

void ensure_dialog_owner() {
    // Without the module the input box that follows says why.
    if (module().entry != nullptr) module().entry(window)->ensure_dialog_owner();
}
