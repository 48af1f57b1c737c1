// Presses keys as a keyboard does, whatever the layout: each key named by
// its place (XKB's key names, AD04 for the key that is R on a US keyboard)
// and sent through XTest as its raw key code, so the layout alone says what
// the key means. xdotool looks a key up by its symbol and maps a spare key
// code to it where the layout has none, which hides the layout under test.
// "group N" locks layout group N (0 for the first), as a player's switch does.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Apart by more than SDL's one millisecond, in which two presses of the same
// key read as a repeat.
void pause_between_keys() {
    const timespec gap{0, 20 * 1000 * 1000};
    nanosleep(&gap, nullptr);
}

KeyCode key_code_of(XkbDescPtr keyboard, const std::string& name) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
        if (std::strncmp(keyboard->names->keys[code].name, name.c_str(), XkbKeyNameLength) == 0)
            return static_cast<KeyCode>(code);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KEY_NAME | group N ...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "press_keys: cannot open the display\n");
        return 1;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "press_keys: the display has no XTest extension\n");
        return 1;
    }
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr || XkbGetNames(display, XkbKeyNamesMask, keyboard) != Success ||
        keyboard->names == nullptr || keyboard->names->keys == nullptr) {
        std::fprintf(stderr, "press_keys: the display names no keys\n");
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        const std::string word = argv[i];
        if (word == "group" && i + 1 < argc) {
            const int group = std::atoi(argv[++i]);
            if (!XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group))) {
                std::fprintf(stderr, "press_keys: cannot lock group %d\n", group);
                status = 1;
            }
        } else if (const KeyCode code = key_code_of(keyboard, word)) {
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        } else {
            std::fprintf(stderr, "press_keys: no key named %s\n", word.c_str());
            status = 2;
        }
        XSync(display, False);
        pause_between_keys();
    }
    XkbFreeKeyboard(keyboard, 0, True);
    XCloseDisplay(display);
    return status;
}
