#pragma once
// The save file's one record: sixteen cell values and the move counter.

#include <string>
#include <string_view>

#include "board/constants.h"
#include "game/refusal.h"

struct Save_record {
    Values values;
    int counter;
    bool operator==(const Save_record&) const = default;
};

// The record's line, with the system's line break.
std::string format_record(const Save_record& record);

// A record whose cells are a permutation of 0 to 15 and whose counter is not
// below 0, or the reason the bytes hold none.
Or_refusal<Save_record> parse_record(std::string_view bytes);
