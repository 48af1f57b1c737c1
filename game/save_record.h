#pragma once
// The save file's one record: sixteen cell values and the move counter.

#include <string>
#include <string_view>
#include <variant>

#include "board/constants.h"

struct Save_record {
    Values values;
    int counter;
    bool operator==(const Save_record&) const = default;
};

// Why a file holds no record the game can take.
struct Record_refusal {
    std::string reason;
};

// The record's line, with the system's line break.
std::string format_record(const Save_record& record);

// A record whose cells are a permutation of 0 to 15 and whose counter is not
// below 0, or the reason the bytes hold none.
std::variant<Save_record, Record_refusal> parse_record(std::string_view bytes);
