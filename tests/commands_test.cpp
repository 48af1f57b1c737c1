/*
 * Checks what the player's commands do to the running game: shuffling, starting afresh, asking for
 * help and setting the shuffle count. A shuffle prints its steps, one number to a line; the tests
 * capture that output, parse it and replay it from the solved board to compare with the real one.
 * Commands arrive as queued key or button events handled by run_batch, or as direct calls. Message
 * boxes are scripted, so answers must be queued before the command runs, and the boxes shown are
 * inspected afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "board/random.h"
#include "game/manage_game.h"
#include "game/scene.h"
#include "tests/game_fixture.h"

namespace {

// std::stoi throws on a line that does not begin with a number, so other output must be cut off
// before it comes here.
std::vector<int> lines_of(const std::string& out) {
    std::vector<int> steps;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) steps.push_back(std::stoi(line));
    return steps;
}

// Replays a shuffle trace from the solved board, checking every step is a
// legal slide that does not undo the one before.
Values replay(const std::vector<int>& steps, int back_num) {
    // The walks follow one another on the same game, so replaying from here also checks that a
    // shuffle begins at the solved board.
    Values v = COMPLETE;
    for (int d : steps) {
        EXPECT_TRUE(is_shuffle_step(v, d, back_num)) << "step " << d;
        // EXPECT_TRUE lets the loop go on, and swapping after an illegal step could reach outside
        // the board.
        if (!is_movable(v, d)) break;
        const int e = empty_idx(v);
        // A direction is the index offset from the empty cell to the tile that slides into it, so
        // its negation is the reverse slide.
        swap_value(v, e, e + d);
        back_num = -d;
    }
    return v;
}

std::vector<int> shuffle_traced() {
    const Output_capture out;
    game_map->shuffle();
    return lines_of(out.text());
}

}  // namespace

TEST_F(GameTest, ShuffleWalksTheChosenNumberOfLegalSteps) {
    struct Walk {
        std::uint32_t seed;
        int steps;
    };
    for (const Walk walk : {Walk{1, 1}, Walk{2, 2}, Walk{3, 7}, Walk{4, 1000}, Walk{5, 1000}}) {
        seed_shuffle_engine(walk.seed);
        game_map->shuffle_num = walk.steps;
        // Marks to tell the effects apart: the 9 must become 0, while "saved" must stay.
        game_map->counter = 9;
        msg->set_string("saved");
        // Read before the walk, which overwrites it with the reverse of its own last step.
        const int back_before = game_map->back_num;
        const auto steps = shuffle_traced();
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(walk.steps));
        EXPECT_EQ(game_map->values, replay(steps, back_before));
        EXPECT_EQ(game_map->back_num, -steps.back());
        // A slide takes the empty cell to a square of the other chequerboard colour, so after 1 or
        // 7 steps it cannot be back in its corner. Even walks are not bound by this.
        if (walk.steps % 2 == 1) {
            EXPECT_NE(game_map->values, COMPLETE);
        }
        EXPECT_EQ(game_map->counter, 0);
        EXPECT_EQ(msg->msg, "saved");  // the start command resets it, not the walk
        expect_every_sprite_at_its_cell();
    }
    EXPECT_EQ(present_count, 0);
}

TEST_F(GameTest, ShuffleNeverStartsByUndoingTheLastOne) {
    game_map->shuffle_num = 1;
    // From the solved board only UP and LEFT are open. With RIGHT as the last step, LEFT would
    // undo it and UP remains; with DOWN, UP is barred and LEFT remains.
    for (const auto& [last, first] : {std::pair{RIGHT, UP}, std::pair{DOWN, LEFT}}) {
        // A single seed could pick the permitted step by luck.
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            game_map->back_num = -last;
            seed_shuffle_engine(seed);
            EXPECT_EQ(shuffle_traced(), std::vector<int>{first});
        }
    }
    game_map->shuffle_num = 3;
    int previous_last = 0;
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        seed_shuffle_engine(seed);
        const auto steps = shuffle_traced();
        // 0 means that no walk of this loop has run yet. The board goes back to solved between
        // walks, but the barred direction carries over.
        if (previous_last != 0) {
            EXPECT_NE(steps.front(), -previous_last);
        }
        previous_last = steps.back();
    }
}

TEST_F(GameTest, StartDealsAFreshGameAndResetsTheMessage) {
    game_map->piece_move(LEFT);
    msg->set_string("saved");
    const Output_capture out;
    push_key(SDLK_r);
    run_batch();
    EXPECT_EQ(lines_of(out.text()).size(), 100u);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_EQ(msg->msg, "0");
    EXPECT_TRUE(dialog_script().shown.empty());
    EXPECT_EQ(window_restore_count, 0);
}

TEST_F(GameTest, StartAreaClickTracesThenShuffles) {
    game_map->shuffle_num = 3;
    const Output_capture captured;
    push_button(300, 450);
    run_batch();
    const std::string out = captured.text();
    const std::string trace = "クリック位置: (300, 450)\n";
    // Must stop the test on a mismatch: cutting the trace off a shorter output would throw below.
    ASSERT_EQ(out.substr(0, trace.size()), trace);
    EXPECT_EQ(lines_of(out.substr(trace.size())).size(), 3u);
    EXPECT_EQ(msg->msg, "0");
}

// The scene under the completion box is the one the player reads the count
// from: its footer shows the counter, never a "saved" left from before.
TEST_F(GameTest, CompletionBoxOpensOverTheCountOnTheFooter) {
    struct Case {
        const char* what;
        std::vector<int> moves;  // each made with "saved" on the footer
        const char* counter;
    };
    // The second case plays on from the game the first one leaves, so its "0" also needs the count
    // to start over after a completion.
    const Case cases[] = {
        {"the move that solves the board", {LEFT, RIGHT}, "2"},
        {"an arrow that moves nothing on the solved board", {DOWN}, "0"},
    };
    const SDL_Rect whole_window{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    for (const Case& c : cases) {
        reset_dialog_script();
        std::vector<Uint32> at_box;
        dialog_script().on_show = [&](const Shown_box&) { at_box = snapshot(); };
        for (const int direction : c.moves) {
            msg->set_string("saved");
            game_map->piece_move(direction);
        }
        ASSERT_EQ(dialog_script().shown.size(), 1u) << c.what;
        // Rebuilds the expected picture by hand, with the count on the footer, to compare with the
        // one taken as the box opened.
        msg->set_string(c.counter);
        draw_scene();
        EXPECT_TRUE(region_equal(at_box, snapshot(), whole_window)) << c.what;
        // Shows that the comparison can fail: the same scene with only the footer text changed
        // must differ.
        msg->set_string("saved");
        draw_scene();
        EXPECT_FALSE(region_equal(at_box, snapshot(), whole_window)) << c.what;
    }
}

TEST_F(GameTest, HelpShowsTheKeysAndChangesNothing) {
    game_map->piece_move(LEFT);
    const Values before = game_map->values;
    push_key(SDLK_h);
    run_batch();
    ASSERT_EQ(dialog_script().shown.size(), 1u);
    const Shown_box& box = dialog_script().shown[0];
    EXPECT_EQ(box.kind, "info");
    EXPECT_EQ(box.title, "Help");
    EXPECT_EQ(box.text,
              "R: スタート\nS: セーブ\nL: ロード\nC: シャッフル回数 (初期値100)\nH: ヘルプ");
    EXPECT_EQ(window_restore_count, 1);
    EXPECT_EQ(game_map->values, before);
    EXPECT_EQ(game_map->counter, 1);
    EXPECT_EQ(msg->msg, "1");
    EXPECT_EQ(game_map->shuffle_num, 100);
}

namespace {

struct Exchange {
    // Given to the input boxes in turn; nullopt cancels.
    std::vector<std::optional<std::string>> answers;
    int warnings;
    int shuffle_num_after;
};

}  // namespace

TEST_F(GameTest, ShuffleCountBoxRefusesBadAnswersUntilAGoodOneOrCancel) {
    const std::string input_prompt = "シャッフル回数を入力してください（1〜1000）：";
    // In the second exchange "1e3" and "0" are refused with a warning each, then " 30 " is taken
    // as 30 despite its spaces. A cancel leaves the 42 set below, and 1000 is the largest count
    // accepted.
    const Exchange exchanges[] = {
        {{"100"}, 0, 100},
        {{"1e3", "0", " 30 "}, 2, 30},
        {{"-5", std::nullopt}, 1, 42},
        {{std::nullopt}, 0, 42},
        {{"1001", "", "1000"}, 2, 1000},
    };
    for (const auto& exchange : exchanges) {
        reset_dialog_script();
        window_restore_count = 0;
        game_map->shuffle_num = 42;
        for (const auto& a : exchange.answers) dialog_script().answers.push_back(a);
        push_key(SDLK_c);
        run_batch();
        const auto& shown = dialog_script().shown;
        int inputs = 0, warnings = 0;
        for (const Shown_box& box : shown) {
            EXPECT_EQ(box.restores_before, 0);  // no restore between the boxes
            if (box.kind == "input") {
                ++inputs;
                EXPECT_EQ(box.title, "入力");
                EXPECT_EQ(box.text, input_prompt);
                // The box offers 100 even though the current count is 42.
                EXPECT_EQ(box.initial, "100");
            } else {
                ++warnings;
                EXPECT_EQ(box.kind, "warning");
                EXPECT_EQ(box.title, "エラー");
                EXPECT_EQ(box.text, "数値を入力してください（1〜1000）");
            }
        }
        EXPECT_EQ(inputs, static_cast<int>(exchange.answers.size()));
        EXPECT_EQ(warnings, exchange.warnings);
        EXPECT_EQ(window_restore_count, 1);
        EXPECT_EQ(game_map->shuffle_num, exchange.shuffle_num_after);
    }
}

TEST_F(GameTest, NewShuffleCountTakesEffectAtTheNextStartOnly) {
    game_map->piece_move(LEFT);
    dialog_script().answers = {"5"};
    game->input_shuffle_num(*game_map);
    EXPECT_EQ(game_map->shuffle_num, 5);
    EXPECT_EQ(game_map->counter, 1);
    EXPECT_EQ(msg->msg, "1");
    // The move took the empty cell from 15 to 14, and setting the count left it there.
    EXPECT_EQ(game_map->empty_idx(), 14);

    dialog_script().answers = {std::nullopt};
    game->input_shuffle_num(*game_map);
    EXPECT_EQ(dialog_script().shown.back().initial, "100");
    EXPECT_EQ(game_map->shuffle_num, 5);

    const Output_capture out;
    game->start();
    EXPECT_EQ(lines_of(out.text()).size(), 5u);
}
