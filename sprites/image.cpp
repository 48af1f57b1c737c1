#include "sprites/image.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/process_wide.h"
#include "sprites/regular_file.h"
#include "sprites/startup_error.h"

namespace {

// The window's layout with its unused byte as alpha: the blend onto the
// window's surface takes its fast path, and an image without alpha comes
// out fully opaque. Without a window, or for a window of another depth,
// the usual XRGB layout plus alpha.
Uint32 window_format_with_alpha() {
    if (screen != nullptr) {
        const SDL_PixelFormat* f = screen->format;
        if (f->Amask != 0) return f->format;
        if (f->BitsPerPixel == 24 || f->BitsPerPixel == 32) {
            const Uint32 alpha = ~(f->Rmask | f->Gmask | f->Bmask);
            const Uint32 with_alpha = SDL_MasksToPixelFormatEnum(32, f->Rmask, f->Gmask, f->Bmask, alpha);
            if (with_alpha != SDL_PIXELFORMAT_UNKNOWN) return with_alpha;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

bool is_opaque(const SDL_Surface* image) {
    const Uint32 alpha = image->format->Amask;
    for (int y = 0; y < image->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                          y * image->pitch);
        for (int x = 0; x < image->w; ++x)
            if ((row[x] & alpha) != alpha) return false;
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
    const auto failed = [&path](const std::string& why) {
        return Startup_error(path + " in " + folder_of(path) + ": cannot load image: " + why);
    };
    std::string not_regular;
    const int fd = open_regular_file(path, not_regular);
    if (fd < 0) throw failed(not_regular.empty() ? std::strerror(errno) : not_regular);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw failed(why);
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (source == nullptr) {
        std::fclose(file);
        throw failed(SDL_GetError());
    }
    Surface_ptr raw{IMG_Load_RW(source, 1)};
    if (!raw) throw failed(IMG_GetError());
    Surface_ptr converted{SDL_ConvertSurfaceFormat(raw.get(), window_format_with_alpha(), 0)};
    if (!converted) throw Startup_error(path + ": cannot convert image: " + SDL_GetError());
    // Blending an opaque pixel gives the pixel itself: an image without any
    // transparency is drawn as a plain copy, which looks the same and is far cheaper.
    SDL_SetSurfaceBlendMode(converted.get(),
                            is_opaque(converted.get()) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return converted;
}

std::string scaled_image_name(const std::string& path, int scale) {
    std::string suffix(1, '@');
    suffix += std::to_string(scale);
    suffix += 'x';
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

Surface_ptr load_image_at_scale(const std::string& path, int scale) {
    if (scale <= 1) return load_image(path);
    const std::string drawn_for_scale = scaled_image_name(path, scale);
    if (::access(drawn_for_scale.c_str(), F_OK) == 0) {
        try {
            return load_image(drawn_for_scale);
        } catch (const Startup_error& error) {
            // The 1x picture still serves, only less sharp.
            say(std::string(error.what()) + "; the 1x picture is drawn larger");
        }
    }
    Surface_ptr plain = load_image(path);
    Surface_ptr larger{SDL_CreateRGBSurfaceWithFormat(0, plain->w * scale, plain->h * scale,
                                                      plain->format->BitsPerPixel, plain->format->format)};
    if (!larger || SDL_SoftStretchLinear(plain.get(), nullptr, larger.get(), nullptr) != 0)
        throw Startup_error(path + ": cannot scale image: " + SDL_GetError());
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(plain.get(), &mode);
    SDL_SetSurfaceBlendMode(larger.get(), mode);
    return larger;
}
