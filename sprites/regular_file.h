#pragma once
// Opening a file that the game reads from outside: its pictures and its save.

#include <string>

// Opens `path` for reading without waiting on it, since a FIFO without a
// writer or a device in the file's place would hold the game for ever; a
// regular file only. The descriptor, or -1 with `not_regular` saying what
// stands there instead ("is a directory", "is not a regular file"), or with
// it empty and errno telling why the file could not be opened.
int open_regular_file(const std::string& path, std::string& not_regular);
