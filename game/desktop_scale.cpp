/*
 * Finds how many device pixels the desktop gives each of its units. x11_desktop_scale tries the
 * environment first and asks the X server only when that gives nothing. The server's answer is a
 * block of bytes, which published_settings fetches and xsettings_integer walks entry by entry.
 * Both routes pass through usable_scale, so the result is in range whichever one supplied it.
 */
#include "game/desktop_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::string_view WINDOW_SCALING_FACTOR = "Gdk/WindowScalingFactor";

// Reads the property's fields in the byte order its first byte names.
struct Settings_reader {
    std::string_view data;
    bool big_endian = false;
    std::size_t at = 0;

    // `at` can lie past the end, since the COLOUR case moves it on unchecked; testing that first
    // keeps the unsigned subtraction from wrapping to a huge count.
    bool has(std::size_t bytes) const { return at <= data.size() && data.size() - at >= bytes; }
    // The caller checks has(bytes) first, as nothing here tests the end. Bytes 01 02 read as 258
    // in big-endian order and as 513 otherwise.
    std::uint32_t number(std::size_t bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const auto byte = static_cast<std::uint8_t>(data[at + (big_endian ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        at += bytes;
        return value;
    }
    // Rounds up to a multiple of four, as names and strings are padded: a 23-byte name takes 24
    // bytes.
    static std::size_t padded(std::size_t n) { return (n + 3) / 4 * 4; }
};

std::string window_property(Display* display, Window owner, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* bytes = nullptr;
    // The whole property: a desktop's settings are a few kilobytes.
    constexpr long most_words = 1 << 16;
    if (XGetWindowProperty(display, owner, property, 0, most_words, False, property, &type, &format, &items,
                           &left, &bytes) != Success ||
        bytes == nullptr)
        return {};
    std::string value;
    // A missing property leaves the type None and gives an empty string. Format 8 makes `items` a
    // count of bytes.
    if (type == property && format == 8) value.assign(reinterpret_cast<const char*>(bytes), items);
    XFree(bytes);
    return value;
}

// The settings the desktop's settings daemon publishes for this screen.
std::string published_settings(Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom manager = XInternAtom(display, selection.c_str(), False);
    const Window owner = XGetSelectionOwner(display, manager);
    if (owner == None) return {};
    // The daemon may go between the two requests: its error is no failure of the game's.
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::string settings = window_property(display, owner, XInternAtom(display, "_XSETTINGS_SETTINGS", False));
    // Waits until the server has handled every request, so that a late error still meets the quiet
    // handler and not the restored one.
    XSync(display, False);
    XSetErrorHandler(before);
    return settings;
}

}  // namespace

// Clamps while still a long, so narrowing cannot change the value: 0 gives 1, 12 gives 8.
int usable_scale(long setting) { return static_cast<int>(std::clamp<long>(setting, 1, MAX_DESKTOP_SCALE)); }

std::optional<int> scale_from_gdk_scale(const char* text) {
    if (text == nullptr) return std::nullopt;
    // Text without digits reads as 0 and so gives 1, which still counts as an answer.
    return usable_scale(std::strtol(text, nullptr, 10));
}

std::optional<int> xsettings_integer(std::string_view property, std::string_view name) {
    Settings_reader in{property};
    if (!in.has(12)) return std::nullopt;
    in.big_endian = property[0] != 0;
    in.at = 8;  // the byte order, three unused bytes, the serial
    const std::uint32_t count = in.number(4);
    enum : std::uint8_t { INTEGER = 0, STRING = 1, COLOUR = 2 };
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!in.has(4)) return std::nullopt;
        const auto type = static_cast<std::uint8_t>(property[in.at]);
        in.at += 2;
        const std::size_t name_length = in.number(2);
        // Covers the padded name and the serial after it, so the substr and the skip below stay
        // inside the data.
        if (!in.has(Settings_reader::padded(name_length) + 4)) return std::nullopt;
        const std::string_view setting = property.substr(in.at, name_length);
        in.at += Settings_reader::padded(name_length) + 4;  // the name, the last-change serial
        switch (type) {
            case INTEGER: {
                if (!in.has(4)) return std::nullopt;
                const auto value = static_cast<std::int32_t>(in.number(4));
                if (setting == name) return value;
                break;
            }
            case STRING: {
                if (!in.has(4)) return std::nullopt;
                const std::size_t length = in.number(4);
                if (!in.has(Settings_reader::padded(length))) return std::nullopt;
                in.at += Settings_reader::padded(length);
                break;
            }
            case COLOUR: in.at += 8; break;
            default: return std::nullopt;  // nothing after an unknown type can be found
        }
        // The name matched a setting that is no integer, so the search ends here.
        if (setting == name) return std::nullopt;
    }
    return std::nullopt;
}

int x11_desktop_scale(Display* display) {
    if (const auto from_environment = scale_from_gdk_scale(std::getenv("GDK_SCALE"))) return *from_environment;
    const std::string settings = published_settings(display);
    const auto published = xsettings_integer(settings, WINDOW_SCALING_FACTOR);
    // With no settings daemon the string is empty, fails the parser's 12-byte test and ends as 1.
    return published ? usable_scale(*published) : 1;
}
