#pragma once
// Reading and writing the one save slot on disk.

#include <optional>
#include <string>

// A save file is read no further than this: a valid record is far shorter.
constexpr std::size_t SAVE_READ_LIMIT = 4096;

// Replaces the file's content with text so that a failure at any point
// leaves the former file as it was. Nothing on success, the reason on failure.
std::optional<std::string> write_save_file(const std::string& path, const std::string& text);

// Up to SAVE_READ_LIMIT bytes of a regular file, or the reason it cannot be
// read. A file that goes on past the limit gives its whole lines within it.
struct Read_result {
    std::optional<std::string> bytes;
    std::string error;
};
Read_result read_save_file(const std::string& path);
