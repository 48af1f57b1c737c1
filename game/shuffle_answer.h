#pragma once
// Reads the player's answer to the shuffle-count box.

#include <optional>
#include <string_view>

constexpr int MIN_SHUFFLE_NUM = 1;
constexpr int MAX_SHUFFLE_NUM = 1000;

// The number from 1 to 1000 that a UTF-8 answer spells, after trimming white
// space at both ends; nothing for every other answer.
std::optional<int> parse_shuffle_answer(std::string_view answer);
