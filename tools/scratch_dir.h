#pragma once
// A working directory of its own for a run of the game, a test or a
// benchmark: a fresh directory under the system's temporary one. Each throws std::runtime_error with a
// one-line reason when it cannot make it.

#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path make_scratch_dir();

// The same, holding copies of the game's two images from `data_dir`, all but
// those named in `missing`.
std::filesystem::path make_scratch_dir(const std::filesystem::path& data_dir,
                                       const std::vector<std::string>& missing = {});
