#include <gtest/gtest.h>

#include "tests/game_fixture.h"

TEST(KeyTable, ArrowsNameTheWayTheTileTravels) {
    const std::pair<SDL_Keycode, Action> table[] = {
        {SDLK_LEFT, Action::slide_right_tile}, {SDLK_RIGHT, Action::slide_left_tile},
        {SDLK_UP, Action::slide_lower_tile},   {SDLK_DOWN, Action::slide_upper_tile},
        {SDLK_r, Action::start},               {SDLK_s, Action::save},
        {SDLK_l, Action::load},                {SDLK_c, Action::shuffle_count},
        {SDLK_h, Action::help},                {SDLK_ESCAPE, Action::none},
        {SDLK_RETURN, Action::none},           {SDLK_1, Action::none},
        {SDLK_q, Action::none},
    };
    for (const auto& [key, action] : table) EXPECT_EQ(action_for_key(key), action) << key;
}

TEST_F(GameTest, ModifiersChangeNothingAndHeldKeysCountOnce) {
    push_key(SDLK_RIGHT, KMOD_LSHIFT | KMOD_CAPS);
    push_key(SDLK_RIGHT, KMOD_NONE, /*repeat=*/true);
    run_batch();
    EXPECT_EQ(game_map->counter, 1);
    EXPECT_EQ(game_map->empty_idx(), 14);
}

TEST_F(GameTest, TwoKeysInOneBatchActOneAfterTheOther) {
    push_key(SDLK_RIGHT);
    push_key(SDLK_DOWN);
    run_batch();
    EXPECT_EQ(game_map->counter, 2);
    EXPECT_EQ(game_map->values[14], 11);
    EXPECT_EQ(game_map->values[15], 15);
    EXPECT_EQ(game_map->empty_idx(), 10);
    EXPECT_EQ(present_count, 2 * 33 + 1);
}

TEST_F(GameTest, QuitKeepsHandlingTheRestOfItsBatch) {
    push_quit();
    push_key(SDLK_RIGHT);
    run_batch();
    EXPECT_FALSE(running);
    EXPECT_EQ(game_map->counter, 1);
}

TEST_F(GameTest, LeftClickWritesTheTraceThenSlidesTheTile) {
    testing::internal::CaptureStdout();
    push_button(250, 350);  // tile 15, beside the gap
    run_batch();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "クリック位置: (250, 350)\n");
    EXPECT_EQ(game_map->values[15], 15);
    EXPECT_EQ(game_map->counter, 1);
}

TEST_F(GameTest, ClicksThatMoveNothing) {
    struct Press {
        int x, y;
        Uint8 button;
        const char* trace;
    };
    const Press presses[] = {
        {250, 350, SDL_BUTTON_RIGHT, ""},
        {250, 350, SDL_BUTTON_MIDDLE, ""},
        {250, 350, SDL_BUTTON_X1, ""},
        {50, 50, SDL_BUTTON_LEFT, "クリック位置: (50, 50)\n"},       // tile 1, far from the gap
        {50, 250, SDL_BUTTON_LEFT, "クリック位置: (50, 250)\n"},     // tile 9
        {350, 350, SDL_BUTTON_LEFT, "クリック位置: (350, 350)\n"},   // the gap itself
        {180, 447, SDL_BUTTON_LEFT, "クリック位置: (180, 447)\n"},   // footer, no button
        {70, 445, SDL_BUTTON_LEFT, "クリック位置: (70, 445)\n"},     // the message line
    };
    for (const auto& p : presses) {
        testing::internal::CaptureStdout();
        push_button(p.x, p.y, p.button);
        run_batch();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), p.trace);
    }
    testing::internal::CaptureStdout();
    push_wheel();
    run_batch();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(game_map->values, COMPLETE);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_TRUE(dialog_script().shown.empty());  // clicks run no completion test
}
