#include "sprites/sdl_owned.h"

#include <SDL_image.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <filesystem>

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

namespace {

// Nominal sizes 100 and 30 at these points: "15" stands whole inside a tile.
int point_size_for(int nominal_size) { return nominal_size * 68 / 100; }

std::string find_default_face() {
    constexpr const char* wanted_family = "FreeSans";
    constexpr const char* wanted_style = "Bold";
    if (!FcInit()) throw Startup_error("FreeSans Bold: fontconfig could not start");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("FreeSans:style=Bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    bool is_wanted = false;
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            is_wanted = std::strcmp(reinterpret_cast<char*>(family), wanted_family) == 0 &&
                        std::strcmp(reinterpret_cast<char*>(style), wanted_style) == 0;
            path = reinterpret_cast<char*>(file);
        }
        FcPatternDestroy(match);
    }
    if (!is_wanted)
        throw Startup_error("FreeSans Bold: font not installed (fontconfig found no such face)");
    return path;
}

}  // namespace

Font_ptr open_default_font(int nominal_size) {
    static const std::string face = find_default_face();
    Font_ptr font{TTF_OpenFont(face.c_str(), point_size_for(nominal_size))};
    if (!font) throw Startup_error(face + ": cannot open font: " + TTF_GetError());
    return font;
}

Surface_ptr render_text(TTF_Font* font, const std::string& text) {
    if (text.empty()) return nullptr;
    constexpr SDL_Color white{255, 255, 255, 255};
    return Surface_ptr{TTF_RenderUTF8_Blended(font, text.c_str(), white)};
}
