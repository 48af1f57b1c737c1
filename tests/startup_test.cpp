#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/startup.h"
#include "game/window_icon.h"
#include "sprites/slide_sound.h"
#include "sprites/startup_error.h"
#include "sprites/text.h"
#include "tests/game_fixture.h"

TEST_F(GameTest, StartUpOpensTheSolvedBoard) {
    ASSERT_NE(game_map, nullptr);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(frame_img, nullptr);
    ASSERT_NE(slide_sound, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Velkari");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(game_map->values, COMPLETE);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_EQ(game_map->shuffle_num, 100);
    EXPECT_EQ(game_map->back_num, 0);
    EXPECT_EQ(msg->msg, "0");
    for (int k = 0; k < TILE_COUNT; ++k) {
        EXPECT_EQ(game_map->pieces[k].pos.x, Map::pos[k].x);
        EXPECT_EQ(game_map->pieces[k].pos.y, Map::pos[k].y);
    }
}

TEST_F(GameTest, FirstFrameShowsTilesGapFooterAndMessage) {
    run_batch();
    EXPECT_EQ(present_count, 1);
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    // The gap at the bottom right is bare background; every tile covers its cell.
    EXPECT_EQ(pixel(350, 350), black);
    for (int cell = 0; cell < TILE_COUNT; ++cell)
        EXPECT_NE(pixel(Map::pos[cell].x + 5, Map::pos[cell].y + 50), black) << "cell " << cell;

    // Footer and message: the frame without the message differs only around (70, 445).
    const auto scene = snapshot();
    draw_slide_frame();
    const auto without_message = snapshot();
    EXPECT_FALSE(region_equal(scene, without_message, {40, 425, 60, 40}));
    EXPECT_TRUE(region_equal(scene, without_message, {150, 400, 250, 100}));
    EXPECT_TRUE(region_equal(scene, without_message, {0, 0, 400, 400}));
}

TEST_F(GameTest, WindowCarriesTheGameIconAndTakesKeysNotText) {
    // With text input off, no input method stands between a letter key and its command.
    EXPECT_FALSE(SDL_IsTextInputActive());
    const Surface_ptr icon = make_window_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 128);
    EXPECT_EQ(icon->h, 128);
    const Surface_ptr argb{SDL_ConvertSurfaceFormat(icon.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    ASSERT_NE(argb, nullptr);
    const auto at = [&](int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                               y * argb->pitch)[x];
    };
    // A rounded board: clear corners, an opaque middle, a blue tile at the top left.
    EXPECT_EQ(at(0, 0) >> 24, 0u);
    EXPECT_EQ(at(64, 64) >> 24, 0xFFu);
    const Uint32 tile = at(20, 40);
    EXPECT_GT(tile & 0xFFu, (tile >> 16) & 0xFFu) << std::hex << tile;
}

namespace {

struct Start_outcome {
    std::string error;  // empty when the game started
    std::filesystem::path dir;
};

// One start-up and its shut-down in a folder without the images `missing`.
Start_outcome start_up_without(const std::vector<std::string>& missing, const char* video = "dummy",
                               const char* audio = "dummy") {
    setenv("SDL_VIDEODRIVER", video, 1);
    if (audio != nullptr)
        setenv("SDL_AUDIODRIVER", audio, 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    const auto home = std::filesystem::current_path();
    Start_outcome outcome{"", std::filesystem::canonical(make_scratch_dir(missing))};
    std::filesystem::current_path(outcome.dir);
    try {
        start_up();
    } catch (const Startup_error& e) {
        outcome.error = e.what();
    }
    shut_down();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(outcome.dir);
    return outcome;
}

}  // namespace

class StartUpFailure : public testing::TestWithParam<const char*> {};

TEST_P(StartUpFailure, MissingImageEndsStartUpNamingTheFileAndItsFolder) {
    const Start_outcome outcome = start_up_without({GetParam()});
    EXPECT_NE(outcome.error.find(GetParam()), std::string::npos) << outcome.error;
    // Started from a launcher, the player cannot guess where the game looked.
    EXPECT_NE(outcome.error.find(outcome.dir.string()), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Images, StartUpFailure, testing::Values("piece200.png", "frame.png"));

// The library comes up as a whole, yet of two failures the one of the step
// that needs the failed piece first is told: no display before a missing
// picture, a missing picture before no sound.
struct Two_failures {
    const char* name;
    const char* video;
    const char* audio;
    std::vector<std::string> missing;
    const char* told;  // how the one line begins
};

void PrintTo(const Two_failures& pair, std::ostream* out) { *out << pair.name; }

class StartUpOrder : public testing::TestWithParam<Two_failures> {};

TEST_P(StartUpOrder, TheEarlierStepsFailureIsTheOneTold) {
    const Start_outcome outcome = start_up_without(GetParam().missing, GetParam().video, GetParam().audio);
    EXPECT_EQ(outcome.error.rfind(GetParam().told, 0), 0u) << outcome.error;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, StartUpOrder,
    testing::Values(Two_failures{"NoVideoAndNoTileImage", "no-such-driver", "dummy", {"piece200.png"},
                                 "window: cannot start video: "},
                    Two_failures{"NoVideoAndNoSound", "no-such-driver", "no-such-driver", {},
                                 "window: cannot start video: "},
                    Two_failures{"NoSoundAndNoFooterImage", "dummy", "no-such-driver", {"frame.png"},
                                 "frame.png in "},
                    Two_failures{"NoSoundAlone", "dummy", "no-such-driver", {},
                                 "audio output: no sound device could be opened: "}),
    [](const testing::TestParamInfo<Two_failures>& info) { return std::string(info.param.name); });

// Without a sound card the player is told how to play without sound.
TEST(StartUpAudio, NoSoundLineNamesTheWayToPlayWithoutSound) {
    const Start_outcome outcome = start_up_without({}, "dummy", "no-such-driver");
    EXPECT_NE(outcome.error.find("SDL_AUDIODRIVER=dummy"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
}

// With no sound server and no sound card, and no driver asked for, SDL's
// drivers are tried in turn and the one line tells what each said, not only
// the last (which would name a missing card where the server was the cause).
TEST(StartUpAudio, NoSoundLineTellsWhatEachDriverSaid) {
    const auto empty = std::filesystem::temp_directory_path() / "velkari-no-sound";
    std::filesystem::create_directories(empty);
    const std::pair<const char*, std::string> nowhere[] = {
        {"XDG_RUNTIME_DIR", empty.string()},
        {"PULSE_SERVER", "unix:" + (empty / "native").string()},
        {"PIPEWIRE_REMOTE", (empty / "pipewire-0").string()},
        {"ALSA_CONFIG_PATH", "/dev/null"},
    };
    std::vector<std::optional<std::string>> before;
    for (const auto& [name, value] : nowhere) {
        const char* was = std::getenv(name);
        before.push_back(was != nullptr ? std::optional<std::string>(was) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    const Start_outcome outcome = start_up_without({}, "dummy", nullptr);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i])
            setenv(nowhere[i].first, before[i]->c_str(), 1);
        else
            unsetenv(nowhere[i].first);
    std::filesystem::remove_all(empty);
    EXPECT_EQ(outcome.error.rfind("audio output: no sound device could be opened: pulseaudio: ", 0), 0u)
        << outcome.error;
    EXPECT_NE(outcome.error.find("; alsa: "), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
}

// Where the packaged face is not, fontconfig finds it, or says in one line
// that it is not installed.
TEST(DefaultFace, FontconfigFindsFreeSansBoldOrSaysItIsNotInstalled) {
    const std::string found = find_face_with_fontconfig();
    EXPECT_NE(found.find("FreeSansBold"), std::string::npos) << found;
    EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;

    const std::filesystem::path config = std::filesystem::temp_directory_path() / "velkari-no-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    FcInitReinitialize();
    std::string error;
    try {
        find_face_with_fontconfig();
    } catch (const Startup_error& e) {
        error = e.what();
    }
    unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    std::filesystem::remove(config);
    EXPECT_EQ(error, "FreeSans Bold: font not installed (fontconfig found no such face)");
}

TEST_F(GameTest, TileWhoseNumberCannotBeDrawnEndsStartUpInOneLine) {
    Piece& tile = game_map->pieces[6];
    tile.font.reset();  // a font that failed: no text can be rendered with it
    std::string error;
    try {
        tile.create(7);
    } catch (const Startup_error& e) {
        error = e.what();
    }
    EXPECT_EQ(error.rfind("tile 7: cannot draw its number: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("tile 7: cannot draw its number: ").size()) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST_F(GameTest, SlideSoundHandsItsOwnStereoSamplesToTheMixer) {
    ASSERT_NE(slide_sound->chunk, nullptr);
    // 2,205 frames of two 16-bit samples, played from the very samples made.
    EXPECT_EQ(slide_sound->chunk->alen, 8820u);
    EXPECT_EQ(static_cast<const void*>(slide_sound->chunk->abuf),
              static_cast<const void*>(slide_sound->samples.data()));
    const auto* played = reinterpret_cast<const std::int16_t*>(slide_sound->chunk->abuf);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(played[2 * i], played[2 * i + 1]) << "frame " << i;
}
