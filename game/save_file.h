#pragma once
// Reading and writing the one save slot on disk.

#include <cstddef>
#include <string>

#include "game/refusal.h"
#include "game/save_record.h"

// The one slot, in the working directory of the running game.
constexpr const char* DATA_FILE = "puzzle.data";

// A save file is read no further than this: a valid record is far shorter.
constexpr std::size_t SAVE_READ_LIMIT = 4096;

// Replaces the file's content with text so that a failure at any point
// leaves the former file as it was. Once it went through, the number of bytes
// the file now holds.
Or_refusal<std::size_t> write_save_file(const std::string& path, const std::string& text);

// Up to SAVE_READ_LIMIT bytes of a regular file. A file that goes on past the
// limit gives its whole lines within it.
Or_refusal<std::string> read_save_file(const std::string& path);

// The record the file holds, read and parsed as the game's load takes it.
Or_refusal<Save_record> read_save_record(const std::string& path);
