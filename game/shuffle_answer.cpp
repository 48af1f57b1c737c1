#include "game/shuffle_answer.h"

std::optional<int> parse_shuffle_answer(std::string_view) { return std::nullopt; }
