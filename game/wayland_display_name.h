#pragma once
// The name of the compositor's socket that libwayland connects to.

#include <cstdlib>

// WAYLAND_DISPLAY, or libwayland's default.
inline const char* wayland_display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && name[0] != '\0' ? name : "wayland-0";
}
