#pragma once
// The scale the desktop draws its programs at: a whole number of device
// pixels to each of the desktop's units.

#include <optional>
#include <string_view>

struct _XDisplay;

// Beyond this the game window would not fit on any screen made.
constexpr int MAX_DESKTOP_SCALE = 8;

// On X11, the scale GTK gives the game's own boxes, so that the two agree:
// GDK_SCALE when it is set, otherwise the XSETTINGS Gdk/WindowScalingFactor,
// otherwise 1.
int x11_desktop_scale(_XDisplay* display);

// GDK_SCALE read as GTK reads it (a leading whole number; 0 or none is 1),
// kept within 1 to MAX_DESKTOP_SCALE; nothing when it is not set.
std::optional<int> scale_from_gdk_scale(const char* text);

// The integer setting `name` of an _XSETTINGS_SETTINGS property, in the
// byte order the property names; nothing when it is not there, is not an
// integer, or the property is cut short.
std::optional<int> xsettings_integer(std::string_view property, std::string_view name);

// A scale from a desktop's setting, within 1 to MAX_DESKTOP_SCALE.
int usable_scale(long setting);
