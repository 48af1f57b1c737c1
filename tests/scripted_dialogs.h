#pragma once
// The in-process tests' stand-in for the dialog service: it records every box
// and answers input boxes from a queue.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Shown_box {
    std::string kind;  // "info", "warning" or "input"
    std::string title;
    std::string text;     // the message, or the input box's prompt
    std::string initial;  // input boxes only
    int restores_before;  // window restores seen when the box opened
};

struct Dialog_script {
    std::vector<Shown_box> shown;
    std::deque<std::optional<std::string>> answers;  // nullopt: the player cancels
    std::function<void(const Shown_box&)> on_show;  // runs while the box is open
};

Dialog_script& dialog_script();
void reset_dialog_script();
