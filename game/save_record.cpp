#include "game/save_record.h"

std::string format_record(const Save_record&) { return {}; }

std::variant<Save_record, Record_refusal> parse_record(std::string_view) {
    return Record_refusal{"not written yet"};
}
