#include "game/shuffle_answer.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct Char_range {
    gunichar first;
    gunichar last;
};

// The white space trimmed from an answer is a fixed set of our own: isspace
// depends on the locale, GLib's and Unicode's sets leave out U+001C-U+001F and
// have changed between versions (U+180E), so a pasted answer could be taken on
// one machine and refused on another.
constexpr std::array<Char_range, 12> ANSWER_WHITE_SPACE{{
    {0x0009, 0x000D},
    {0x001C, 0x001F},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2028},
    {0x2029, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

bool is_answer_white_space(gunichar c) {
    for (const Char_range& range : ANSWER_WHITE_SPACE) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

}  // namespace

std::optional<int> parse_shuffle_answer(std::string_view answer) {
    // An empty view may have no data at all; it is no number anyway.
    if (answer.empty()) return std::nullopt;
    // With an explicit length GLib also refuses NUL bytes, so the decoding
    // below never stops early or reads past the answer.
    if (!g_utf8_validate(answer.data(), static_cast<gssize>(answer.size()), nullptr)) {
        return std::nullopt;
    }

    std::vector<gunichar> chars;
    const char* const end = answer.data() + answer.size();
    for (const char* p = answer.data(); p < end; p = g_utf8_next_char(p)) {
        chars.push_back(g_utf8_get_char(p));
    }

    std::size_t first = 0;
    std::size_t last = chars.size();
    while (first < last && is_answer_white_space(chars[first])) ++first;
    while (last > first && is_answer_white_space(chars[last - 1])) --last;
    if (first == last) return std::nullopt;

    // Leading zeros are allowed in any number, so the value is capped just
    // above the range instead of refusing long answers: it never overflows,
    // and a thousand zeros then 7 is still 7.
    constexpr int too_big = MAX_SHUFFLE_NUM + 1;
    int value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const gunichar c = chars[i];
        if (g_unichar_type(c) != G_UNICODE_DECIMAL_NUMBER) return std::nullopt;
        const int digit = g_unichar_digit_value(c);
        if (digit < 0 || digit > 9) return std::nullopt;
        value = std::min(value * 10 + digit, too_big);
    }

    if (value < MIN_SHUFFLE_NUM || value > MAX_SHUFFLE_NUM) return std::nullopt;
    return value;
}
