#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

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

namespace {

// Points standard output at another file for as long as it lives.
class Stdout_to {
public:
    explicit Stdout_to(const char* path) : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~Stdout_to() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    Stdout_to(const Stdout_to&) = delete;
    Stdout_to& operator=(const Stdout_to&) = delete;

private:
    int saved_;
};

}  // namespace

TEST_F(GameTest, TracesThatCannotBeWrittenAreDroppedAndTheNextOnesStillTried) {
    game_map->shuffle_num = 3;
    {
        const Stdout_to full("/dev/full");  // every write fails
        push_button(250, 350);              // tile 15, beside the gap
        push_key(SDLK_r);
        run_batch();
    }
    EXPECT_TRUE(running);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_NE(game_map->values, COMPLETE);

    const std::string later = (scratch / "later.txt").string();
    {
        const Stdout_to file(later.c_str());
        push_button(180, 447);
        push_key(SDLK_r);
        run_batch();
    }
    std::ifstream in(later);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "クリック位置: (180, 447)");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == "-1" || lines[i] == "1" || lines[i] == "-4" || lines[i] == "4")
            << lines[i];
}
