/*
 * Makes a uniquely named directory and, in the second overload, fills it with the game's images;
 * on success, removing it is left to the caller.
 */
#include "tools/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "board/map.h"
#include "game/footer.h"

namespace fs = std::filesystem;

fs::path make_scratch_dir() {
    std::string pattern = (fs::temp_directory_path() / "velkari-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(
            pattern + ": cannot make a scratch directory: " + std::generic_category().message(errno));
    return pattern;
}

fs::path make_scratch_dir(const fs::path& data_dir, const std::vector<std::string>& missing) {
    const fs::path dir = make_scratch_dir();
    for (const std::string image : {PIECE_IMAGE, FRAME_IMAGE}) {
        // An image listed as missing is left out together with its scaled pictures.
        if (std::find(missing.begin(), missing.end(), image) != missing.end()) continue;
        std::error_code error;
        fs::copy_file(data_dir / image, dir / image, error);
        if (error) {
            // Removed before throwing, since the caller never learns the path.
            fs::remove_all(dir);
            throw std::runtime_error((data_dir / image).string() + ": cannot copy: " + error.message());
        }
        // The pictures drawn for a scaled desktop come along where they are.
        const std::string stem = fs::path(image).stem().string();
        for (const char* scale : {"@2x", "@3x"}) {
            const std::string scaled = stem + scale + ".png";
            fs::copy_file(data_dir / scaled, dir / scaled, error);
        }
    }
    return dir;
}
