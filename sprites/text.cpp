/*
 * Finds the font file, opens it at a scaled size and renders text with it. The packaged path is
 * tried first and fontconfig is asked only when that file can't be read. A missing or unopenable
 * font throws Startup_error, while a failed render comes back as a null surface.
 */
#include "sprites/text.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstring>

#include "sprites/startup_error.h"

namespace {

// Nominal sizes 100 and 30 at these points: "15" stands whole inside a tile.
int point_size_for(int nominal_size) { return nominal_size * 68 / 100; }

// Where GNU FreeFont's package puts the face on Debian and its kin: found
// there, the numbers need not wait for fontconfig to read every font
// configuration and cache.
constexpr const char* PACKAGED_FACE = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";

}  // namespace

std::string find_face_with_fontconfig() {
    constexpr const char* wanted_family = "FreeSans";
    constexpr const char* wanted_style = "Bold";
    if (!FcInit()) throw Startup_error("FreeSans Bold: fontconfig could not start");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("FreeSans:style=Bold"));
    // Both substitutions must come before the match: they apply the configuration's rules and fill
    // in the defaults that FcFontMatch relies on.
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
            // FcFontMatch returns the closest font it has, even of another family, so a match
            // alone proves nothing; both names must be exactly equal.
            is_wanted = std::strcmp(reinterpret_cast<char*>(family), wanted_family) == 0 &&
                        std::strcmp(reinterpret_cast<char*>(style), wanted_style) == 0;
            // Copied here because the string belongs to match and goes with it below.
            path = reinterpret_cast<char*>(file);
        }
        FcPatternDestroy(match);
    }
    // Also reached when there was no match or a property was missing, and only after both patterns
    // are released.
    if (!is_wanted)
        throw Startup_error("FreeSans Bold: font not installed (fontconfig found no such face)");
    return path;
}

namespace {

std::string find_default_face() {
    return access(PACKAGED_FACE, R_OK) == 0 ? PACKAGED_FACE : find_face_with_fontconfig();
}

}  // namespace

Font_ptr open_default_font(int nominal_size) {
    // Searched on the first call and shared by every size; if the search throws, the next call
    // searches again.
    static const std::string face = find_default_face();
    // The scaling truncates: 100 gives 68 points and 30 gives 20.
    Font_ptr font{TTF_OpenFont(face.c_str(), point_size_for(nominal_size))};
    if (!font) throw Startup_error(face + ": cannot open font: " + TTF_GetError());
    return font;
}

Surface_ptr render_text(TTF_Font* font, const std::string& text) {
    if (text.empty()) return nullptr;
    constexpr SDL_Color white{255, 255, 255, 255};
    return Surface_ptr{TTF_RenderUTF8_Blended(font, text.c_str(), white)};
}
