#pragma once
// The game's modal boxes. The game links the GTK implementation; in-process
// tests link a scripted one. Every call blocks until the player closes the box.

#include <optional>
#include <string>

void info_box(const std::string& title, const std::string& message);
void warning_box(const std::string& title, const std::string& message);

// The entered text (possibly empty) on confirm; nothing on cancel or close.
std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                     const std::string& initial);
