#include <cstdio>

#include "game/dialogs.h"

void info_box(const std::string& title, const std::string& message) {
    std::printf("[%s] %s\n", title.c_str(), message.c_str());
}
void warning_box(const std::string& title, const std::string& message) { info_box(title, message); }
std::optional<std::string> input_box(const std::string&, const std::string&, const std::string&) {
    return std::nullopt;
}
void ensure_dialog_owner() {}
