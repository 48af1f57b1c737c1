#include "game/save_record.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "board/rules.h"

namespace {

constexpr std::size_t RECORD_FIELDS = CELL_COUNT + 1;
constexpr std::string_view BLANKS = " \t\r";
// One past the largest counter: digits stop adding up here, so no number wraps.
constexpr long long TOO_LARGE = INT_MAX + 1LL;

constexpr const char* LINE_BREAK = "\n";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(BLANKS) - first + 1);
}

// Hand-edited records are met halfway: spaces and tabs around a field, and one
// pair of double quotes around it, are dropped. What is left must be decimal
// digits (leading zeros allowed, no '+'); a leading '-' is read only so that a
// negative number is refused for what it is rather than as garbage.
std::optional<long long> field_value(std::string_view field) {
    field = trim(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = trim(field.substr(1, field.size() - 2));
    const bool negative = !field.empty() && field.front() == '-';
    if (negative) field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    long long magnitude = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = std::min(magnitude * 10 + (c - '0'), TOO_LARGE);
    }
    return negative ? -magnitude : magnitude;
}

// The first line that holds anything but blanks, without its line break.
std::optional<std::string_view> record_line(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        if (!trim(line).empty()) return line;
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string format_record(const Save_record& record) {
    std::string line;
    for (const int v : record.values) line += std::to_string(v) + ',';
    return line + std::to_string(record.counter) + LINE_BREAK;
}

Or_refusal<Save_record> parse_record(std::string_view bytes) {
    if (bytes.empty()) return Refusal{"file is empty"};
    const auto line = record_line(bytes);
    if (!line) return Refusal{"file holds only blank lines"};

    std::array<std::string_view, RECORD_FIELDS> fields;
    std::size_t count = 0;
    for (std::string_view rest = *line; count < RECORD_FIELDS;) {
        const auto comma = rest.find(',');
        fields[count++] = rest.substr(0, comma);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (count < RECORD_FIELDS)
        return Refusal{"record has " + std::to_string(count) +
                       (count == 1 ? " field" : " fields") + ", needs " +
                       std::to_string(RECORD_FIELDS)};

    std::array<long long, RECORD_FIELDS> numbers{};
    for (std::size_t i = 0; i < RECORD_FIELDS; ++i) {
        const auto value = field_value(fields[i]);
        if (!value)
            return Refusal{"field " + std::to_string(i + 1) + " is not a whole number"};
        numbers[i] = *value;
    }

    Save_record record{};
    // Anything outside -1..16 is as far from a cell value as -1 or 16 is.
    for (std::size_t i = 0; i < CELL_COUNT; ++i)
        record.values[i] = static_cast<int>(std::clamp(numbers[i], -1LL, 1LL * CELL_COUNT));
    if (!is_permutation_of_cells(record.values))
        return Refusal{"cell values are not a permutation of 0 to 15"};
    const long long counter = numbers[CELL_COUNT];
    if (counter < 0) return Refusal{"counter is negative"};
    if (counter > INT_MAX) return Refusal{"counter is too large"};
    record.counter = static_cast<int>(counter);
    return record;
}
