/*
 * Replaces the box functions of game/dialogs.h: a call stores a Shown_box in the one shared
 * script, runs the on_show hook if there is one, and returns without waiting. The hook runs before
 * input_box looks at the answers, so it can still queue the reply to the box it is shown.
 */
#include "tests/scripted_dialogs.h"

#include "game/dialogs.h"
#include "tests/counted_window.h"

Dialog_script& dialog_script() {
    static Dialog_script script;
    return script;
}

void reset_dialog_script() { dialog_script() = Dialog_script{}; }

namespace {

void record(Shown_box box) {
    auto& script = dialog_script();
    script.shown.push_back(std::move(box));
    if (script.on_show) script.on_show(script.shown.back());
}

}  // namespace

void info_box(const std::string& title, const std::string& message) {
    record({"info", title, message, "", window_restore_count});
}

void warning_box(const std::string& title, const std::string& message) {
    record({"warning", title, message, "", window_restore_count});
}

std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                     const std::string& initial) {
    record({"input", title, prompt, initial, window_restore_count});
    auto& script = dialog_script();
    // An empty queue counts as a cancel.
    if (script.answers.empty()) return std::nullopt;
    auto answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}
