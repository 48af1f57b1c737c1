// Whatever the bytes, the parser refuses them or hands back a record the
// board can take, and that record survives a save and a load unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/rules.h"
#include "game/save_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = parse_record(bytes);
    if (const Refusal* refusal = refusal_of(parsed)) {
        if (refusal->reason.empty()) std::abort();
        return 0;
    }
    const auto& record = std::get<Save_record>(parsed);
    if (!is_permutation_of_cells(record.values) || record.counter < 0) std::abort();
    const auto again = parse_record(format_record(record));
    const auto* same = std::get_if<Save_record>(&again);
    if (!same || !(*same == record)) std::abort();
    return 0;
}
