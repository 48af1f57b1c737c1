// Whatever the player types, the shuffle-count answer is refused or is a
// number from 1 to 1000; an answer in plain ASCII reads as a plain reference
// reading does, and the same answer in full-width digits and spaces reads alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game/shuffle_answer.h"

namespace {

bool is_ascii_white_space(char c) {
    return (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f') || c == ' ';
}

// Trim ASCII white space, then all digits, then the range.
std::optional<int> reference_reading(std::string_view answer) {
    while (!answer.empty() && is_ascii_white_space(answer.front())) answer.remove_prefix(1);
    while (!answer.empty() && is_ascii_white_space(answer.back())) answer.remove_suffix(1);
    if (answer.empty()) return std::nullopt;
    long value = 0;
    for (const char c : answer) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > MAX_SHUFFLE_NUM) value = MAX_SHUFFLE_NUM + 1;
    }
    if (value < MIN_SHUFFLE_NUM || value > MAX_SHUFFLE_NUM) return std::nullopt;
    return static_cast<int>(value);
}

// ASCII digits become U+FF10..U+FF19, spaces U+3000; the rest stays.
std::string full_width(std::string_view answer) {
    std::string out;
    for (const char c : answer) {
        if (c >= '0' && c <= '9') {
            out += "\xEF\xBC";
            out += static_cast<char>('\x90' + (c - '0'));
        } else if (c == ' ') {
            out += "\xE3\x80\x80";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const std::optional<int> number = parse_shuffle_answer(answer);
    if (number && (*number < MIN_SHUFFLE_NUM || *number > MAX_SHUFFLE_NUM)) std::abort();

    bool ascii = true;
    for (const char c : answer) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) return 0;
    if (number != reference_reading(answer)) std::abort();
    if (parse_shuffle_answer(full_width(answer)) != number) std::abort();
    return 0;
}
