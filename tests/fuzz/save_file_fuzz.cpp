// The save slot through a real file. Whatever the file holds, the reader
// hands over no more than its limit and answers as the parser does for the
// bytes a reader should see: the whole file when it is short, its whole lines
// within the limit when it goes on. A record that is taken is a permutation
// with a counter not below 0, and a save of it reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "board/rules.h"
#include "game/save_file.h"
#include "game/save_record.h"
#include "tools/scratch_dir.h"

namespace {

std::filesystem::path scratch_dir() {
    static const std::filesystem::path dir = [] {
        try {
            return make_scratch_dir();
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "save_file_fuzz: %s\n", error.what());
            std::abort();
        }
    }();
    return dir;
}

// What the reader should hand to the parser, or nothing when it must refuse.
std::optional<std::string_view> expected_view(std::string_view file) {
    if (file.size() <= SAVE_READ_LIMIT) return file;
    const std::string_view within = file.substr(0, SAVE_READ_LIMIT);
    const auto last_break = within.rfind('\n');
    if (last_break == std::string_view::npos) return std::nullopt;
    return within.substr(0, last_break + 1);
}

std::optional<Save_record> accepted(std::string_view bytes) {
    const auto parsed = parse_record(bytes);
    if (const Refusal* refusal = refusal_of(parsed)) {
        if (refusal->reason.empty()) std::abort();
        return std::nullopt;
    }
    return std::get<Save_record>(parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path path = scratch_dir() / "planted.data";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out) std::abort();
    }

    const auto read = read_save_file(path.string());
    const auto* bytes = std::get_if<std::string>(&read);
    if (bytes && bytes->size() > SAVE_READ_LIMIT) std::abort();
    if (!bytes && refusal_of(read)->reason.empty()) std::abort();
    // A short regular file is read whole, NUL bytes and all.
    if (size <= SAVE_READ_LIMIT && (!bytes || *bytes != file)) std::abort();

    const std::optional<std::string_view> view = expected_view(file);
    const std::optional<Save_record> record = bytes ? accepted(*bytes) : std::nullopt;
    const std::optional<Save_record> reference = view ? accepted(*view) : std::nullopt;
    if (record != reference) std::abort();
    if (!record) return 0;

    if (!is_permutation_of_cells(record->values) || record->counter < 0) std::abort();
    const std::string slot = (scratch_dir() / DATA_FILE).string();
    if (refusal_of(write_save_file(slot, format_record(*record)))) std::abort();
    const auto again = read_save_file(slot);
    const auto* again_bytes = std::get_if<std::string>(&again);
    if (!again_bytes || *again_bytes != format_record(*record)) std::abort();
    if (accepted(*again_bytes) != record) std::abort();
    // The game's load reads the same record from the slot.
    const auto loaded = read_save_record(slot);
    if (refusal_of(loaded) || std::get<Save_record>(loaded) != *record) std::abort();
    return 0;
}
