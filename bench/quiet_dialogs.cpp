// No box is ever shown while measuring: every box closes at once, and the
// input box is cancelled.

#include "game/dialogs.h"

void info_box(const std::string&, const std::string&) {}

void warning_box(const std::string&, const std::string&) {}

std::optional<std::string> input_box(const std::string&, const std::string&, const std::string&) {
    return std::nullopt;
}