#include <gtest/gtest.h>
#include <SDL_mixer.h>

#include <atomic>
#include <vector>

#include "sprites/frame_timer.h"
#include "tests/game_fixture.h"

namespace {

const SDL_Rect message_region{20, 420, 100, 50};

// When each present went up, on the performance counter.
std::vector<Uint64> present_times;
void note_present_time() { present_times.push_back(SDL_GetPerformanceCounter()); }

double seconds(Uint64 ticks) {
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

Pixel_pos pixel_of_cell(int idx) {
    const Cell_pos p = game_map->get_pos(idx);
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

}  // namespace

TEST_F(GameTest, RightArrowSlidesTileFifteenIntoTheGap) {
    game_map->piece_move(LEFT);
    Values expected = COMPLETE;
    std::swap(expected[14], expected[15]);
    EXPECT_EQ(game_map->values, expected);
    EXPECT_EQ(game_map->counter, 1);
    EXPECT_EQ(msg->msg, "1");
    EXPECT_EQ(game_map->pieces[14].pos, (Pixel_pos{300, 300}));
    EXPECT_EQ(present_count, 33);
    EXPECT_TRUE(dialog_script().shown.empty());

    // The last slide frame shows the footer without the message line.
    const auto last_frame = snapshot();
    draw_scene();
    const auto scene = snapshot();
    draw_slide_frame();
    EXPECT_TRUE(region_equal(last_frame, snapshot(), message_region));
    EXPECT_FALSE(region_equal(last_frame, scene, message_region));
}

TEST_F(GameTest, DownArrowSlidesTileTwelveDown) {
    game_map->piece_move(UP);
    EXPECT_EQ(game_map->values[15], 12);
    EXPECT_EQ(game_map->values[11], 0);
}

TEST_F(GameTest, MovingBackCompletesTheBoardOverTheCount) {
    std::string message_at_box;
    int presents_at_box = 0;
    dialog_script().on_show = [&](const Shown_box&) {
        message_at_box = msg->msg;
        presents_at_box = present_count;
    };
    game_map->piece_move(LEFT);
    game_map->piece_move(RIGHT);
    ASSERT_EQ(dialog_script().shown.size(), 1u);
    const Shown_box& box = dialog_script().shown[0];
    EXPECT_EQ(box.kind, "info");
    EXPECT_EQ(box.title, "Complete");
    EXPECT_EQ(box.text, "\u2605\u2606\u2605\u3000パズル完成\uFF01 \u2605\u2606\u2605");
    EXPECT_EQ(message_at_box, "2");
    EXPECT_EQ(presents_at_box, 2 * 33 + 1);  // the full scene goes up before the box
    EXPECT_EQ(window_restore_count, 1);
    EXPECT_EQ(box.restores_before, 0);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_EQ(msg->msg, "0");
    EXPECT_EQ(game_map->values, COMPLETE);
}

TEST_F(GameTest, RefusedMoveOnTheSolvedBoardStillAnnouncesCompletion) {
    for (int direction : {RIGHT, DOWN}) {
        reset_dialog_script();
        msg->set_string("saved");
        game_map->piece_move(direction);
        ASSERT_EQ(dialog_script().shown.size(), 1u);
        EXPECT_EQ(dialog_script().shown[0].title, "Complete");
        EXPECT_EQ(game_map->values, COMPLETE);
        EXPECT_EQ(msg->msg, "0");
    }
    EXPECT_EQ(present_count, 2);  // one scene per box, no slide frames
}

TEST_F(GameTest, FourRightArrowsStopAtTheRowEnd) {
    for (int i = 0; i < 4; ++i) game_map->piece_move(LEFT);
    EXPECT_EQ(game_map->counter, 3);
    EXPECT_EQ(game_map->empty_idx(), 12);
    EXPECT_EQ(game_map->values[11], 12);
    EXPECT_EQ((std::vector<int>(game_map->values.begin() + 12, game_map->values.end())),
              (std::vector<int>{0, 13, 14, 15}));
    EXPECT_TRUE(dialog_script().shown.empty());
}

TEST_F(GameTest, SlideRefusesTargetsOffTheBoard) {
    Piece& tile = game_map->pieces[0];
    for (Pixel_pos target : {Pixel_pos{301, 0}, Pixel_pos{-1, 0}, Pixel_pos{0, 400}}) {
        EXPECT_FALSE(tile.move(target));
        EXPECT_EQ(tile.pos, (Pixel_pos{0, 0}));
    }
    EXPECT_EQ(present_count, 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(tile.move({0, 0}));  // already there: the click plays, no frame
    EXPECT_EQ(present_count, 0);
}

TEST_F(GameTest, SetPieceJumpsEverySpriteToItsCell) {
    game_map->values = {0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    game_map->set_piece();
    expect_every_sprite_at_its_cell();
    EXPECT_EQ(present_count, 0);
    EXPECT_EQ(game_map->counter, 0);
}

// A loaded machine makes a slide slower, never faster: the upper bound is
// generous, yet a slide paced at 30 frames a second (about 1.07 s) fails it.
TEST_F(GameTest, SlideOfOneCellTakesAboutAHalfSecondAtSixtyFramesASecond) {
    present_times.clear();
    present_watch = note_present_time;
    const Uint64 start = SDL_GetPerformanceCounter();
    game_map->piece_move(LEFT);
    const Uint64 end = SDL_GetPerformanceCounter();
    present_watch = nullptr;
    // The first frame goes at once, each of the other 32 a period after the
    // one before, and the last stays up for its period too.
    EXPECT_GE(seconds(end - start), 32.0 / SLIDE_FPS);
    EXPECT_LE(seconds(end - start), 0.8);
    ASSERT_EQ(present_times.size(), 33u);
    std::size_t shortest = 1;
    for (std::size_t i = 1; i < present_times.size(); ++i)
        if (present_times[i] - present_times[i - 1] < present_times[shortest] - present_times[shortest - 1])
            shortest = i;
    // The watch reads the clock a moment after the timer lets a frame go; a
    // busy machine may stretch that moment for one frame more than for the
    // next. Frames 16 ms apart, 62.5 a second, still fail.
    constexpr double CLOCK_SLACK = 0.0006;
    EXPECT_GE(seconds(present_times[shortest] - present_times[shortest - 1]), 1.0 / SLIDE_FPS - CLOCK_SLACK)
        << "between presents " << shortest - 1 << " and " << shortest;
}

namespace {

// Plays that ended, as the mixer tells them: on their own or when halted.
std::atomic<int> plays_ended{0};
void count_play_ended(int) { ++plays_ended; }

}  // namespace

TEST_F(GameTest, EverySlideStartsItsSoundOnceAndOnlyAMovingTileDrawsFrames) {
    Mix_ChannelFinished(count_play_ended);
    struct Case {
        const char* what;
        int tile;
        Pixel_pos target;
        bool slides;  // whether the move is taken at all
        bool draws;   // whether frames are drawn
    };
    const Case cases[] = {
        {"one cell, tile 15 into the gap", 15, pixel_of_cell(15), true, true},
        {"across the board, tile 1 to the far corner", 1, pixel_of_cell(15), true, true},
        {"to the tile's own place", 6, pixel_of_cell(5), true, false},
        {"off the board", 1, {301, 0}, false, false},
    };
    for (const Case& c : cases) {
        Piece& tile = game_map->pieces[c.tile - 1];
        const Pixel_pos home = tile.pos;
        const int plays_before = plays_ended;
        const int presents_before = present_count;
        EXPECT_EQ(tile.move(c.target), c.slides) << c.what;
        // Halted, a play still going ends now: every play started is counted.
        Mix_HaltChannel(-1);
        EXPECT_EQ(plays_ended - plays_before, c.slides ? 1 : 0) << c.what;
        EXPECT_EQ(present_count > presents_before, c.draws) << c.what;
        EXPECT_EQ(tile.pos, c.slides ? c.target : home) << c.what;
        tile.pos = home;
    }
    Mix_ChannelFinished(nullptr);
}
