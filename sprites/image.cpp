#include "sprites/image.h"

#include <SDL_image.h>

#include <filesystem>

#include "sprites/startup_error.h"

namespace {

bool is_opaque(const SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}

// Where a start-up image was looked for: the working directory, for the bare
// names the game uses, which a player started from a launcher cannot guess.
std::string folder_of(const std::string& path) {
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    return error ? std::string("the working directory") : full.parent_path().string();
}

}  // namespace

Surface_ptr load_image(const std::string& path) {
    Surface_ptr raw{IMG_Load(path.c_str())};
    if (!raw)
        throw Startup_error(path + " in " + folder_of(path) + ": cannot load image: " +
                            IMG_GetError());
    // ARGB8888 is the window's XRGB layout plus alpha: the blend fast path,
    // and an image without alpha comes out fully opaque.
    Surface_ptr converted{SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!converted) throw Startup_error(path + ": cannot convert image: " + SDL_GetError());
    // Blending an opaque pixel gives the pixel itself: an image without any
    // transparency is drawn as a plain copy, which looks the same and is far cheaper.
    SDL_SetSurfaceBlendMode(converted.get(),
                            is_opaque(converted.get()) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return converted;
}
