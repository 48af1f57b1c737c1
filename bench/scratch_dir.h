#pragma once
// A working directory of its own for a run of the game: a fresh directory
// under the system's temporary one, holding copies of the game's two images.

#include <filesystem>
#include <string>
#include <vector>

// Copies the images from `data_dir`, all but those named in `missing`.
// Throws std::runtime_error with a one-line reason when it cannot.
std::filesystem::path make_scratch_dir(const std::filesystem::path& data_dir,
                                       const std::vector<std::string>& missing = {});
