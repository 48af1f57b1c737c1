#include "game/save_file.h"

std::optional<std::string> write_save_file(const std::string&, const std::string&) {
    return "not written yet";
}

Read_result read_save_file(const std::string&) { return {std::nullopt, "not written yet"}; }
