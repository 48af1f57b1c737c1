// The pictures for a scaled desktop: the one drawn for the scale where it is
// there, otherwise the 1x picture scaled up smoothly.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "sprites/image.h"
#include "sprites/startup_error.h"
#include "tests/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// pitch counts bytes and may include padding, so the row is found through a Uint8 pointer before
// the cast. This works only for formats with four bytes per pixel, and x and y must lie inside the
// surface.
Uint32 pixel_at(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
    // Equal sizes keep the loops inside b, and raw pixel values can be compared only when both
    // surfaces use the same format.
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (pixel_at(a, x, y) != pixel_at(b, x, y)) return false;
    return true;
}

// Whether every aligned 2 x 2 block is a single colour, as in a picture doubled.
bool is_doubled(const SDL_Surface* s) {
    for (int y = 0; y + 1 < s->h; y += 2)
        for (int x = 0; x + 1 < s->w; x += 2) {
            const Uint32 p = pixel_at(s, x, y);
            if (pixel_at(s, x + 1, y) != p || pixel_at(s, x, y + 1) != p || pixel_at(s, x + 1, y + 1) != p)
                return false;
        }
    return true;
}

// Each test runs inside a scratch directory with copies of the scaled pictures, so it can delete
// or overwrite them by bare name and leave the data directory alone.
class ScaledPictures : public testing::Test {
protected:
    void SetUp() override {
        scratch = make_scratch_dir(std::vector<std::string>{});
        for (const char* drawn : {"piece200@2x.png", "piece200@3x.png", "frame@2x.png", "frame@3x.png"})
            fs::copy_file(fs::path(VELKARI_DATA_DIR) / drawn, scratch / drawn);
        home = fs::current_path();
        fs::current_path(scratch);
    }
    void TearDown() override {
        // Leave the scratch directory before removing it: some systems refuse to delete the
        // current directory, and later tests would start in one that is gone.
        fs::current_path(home);
        fs::remove_all(scratch);
    }
    fs::path scratch;
    fs::path home;
};

TEST_F(ScaledPictures, NameTheScaleBeforeTheirExtension) {
    EXPECT_EQ(scaled_image_name("piece200.png", 2), "piece200@2x.png");
    EXPECT_EQ(scaled_image_name("frame.png", 3), "frame@3x.png");
    // The dot belongs to the directory, so this name has no extension and the suffix goes at the
    // end.
    EXPECT_EQ(scaled_image_name("pictures.v2/frame", 2), "pictures.v2/frame@2x");
}

TEST_F(ScaledPictures, TheOneDrawnForTheScaleIsTakenAsItIs) {
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const Surface_ptr taken = load_image_at_scale("piece200.png", scale);
        const Surface_ptr drawn = load_image(scaled_image_name("piece200.png", scale));
        ASSERT_EQ(taken->w, 100 * scale);
        EXPECT_TRUE(same_pixels(taken.get(), drawn.get()));
    }
    EXPECT_TRUE(same_pixels(load_image_at_scale("frame.png", 1).get(), load_image("frame.png").get()));
}

TEST_F(ScaledPictures, WithoutItOrWithABadOneThe1xPictureIsScaledUpSmoothly) {
    fs::remove("frame@2x.png");
    const Surface_ptr larger = load_image_at_scale("frame.png", 2);
    ASSERT_EQ(larger->w, 800);
    ASSERT_EQ(larger->h, 200);
    // Plain pixel repetition would give 2 x 2 blocks of one colour.
    EXPECT_FALSE(is_doubled(larger.get()));

    write_file("frame@2x.png", "not a picture");
    const Output_capture errors(STDERR_FILENO);
    const Surface_ptr instead = load_image_at_scale("frame.png", 2);
    EXPECT_TRUE(same_pixels(instead.get(), larger.get()));
    const std::string said = errors.text();
    EXPECT_NE(said.find("frame@2x.png"), std::string::npos) << said;
    // The first line break must be the last character, so the message is exactly one line. Empty
    // text would pass here, as both sides would be npos, but the check above already fails on it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(ScaledPictures, AMissing1xPictureStillFailsStartUp) {
    fs::remove("piece200.png");
    // The 2x picture goes too, since it could otherwise still be taken.
    fs::remove("piece200@2x.png");
    EXPECT_THROW(load_image_at_scale("piece200.png", 2), Startup_error);
}

}  // namespace
