#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/save_file.h"
#include "tests/game_fixture.h"

namespace {

// A saved game that differs from the start-up board: the gap in cell 0, seven moves.
const std::string saved_line = "0,1,2,3,5,6,7,4,9,10,11,8,13,14,15,12,7\n";

struct Key_case {
    const char* what;
    SDL_Keycode key;
    int gap;              // where the gap is afterwards; -1 for a fresh shuffle
    const char* message;  // the footer's message line afterwards
    const char* box;      // title of the box the key opened, "" for none
    bool saved;           // whether the save file now holds the start-up board
    // Where the key stands on a US keyboard; unknown where only the key code counts.
    SDL_Scancode place = SDL_SCANCODE_UNKNOWN;
};

std::ostream& operator<<(std::ostream& out, const Key_case& c) { return out << c.what; }

class KeyTest : public GameTest, public testing::WithParamInterface<Key_case> {};

void push_key_at(SDL_Keycode key, SDL_Scancode place) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = place;
    SDL_PushEvent(&e);
}

}  // namespace

// Each key pressed once on the start-up board, with a game saved beside it.
TEST_P(KeyTest, DoesWhatItsLetterOrArrowSays) {
    const Key_case& c = GetParam();
    write_file(DATA_FILE, saved_line);
    const Output_capture out;
    push_key_at(c.key, c.place);
    run_batch();
    if (c.gap >= 0) {
        EXPECT_EQ(game_map->empty_idx(), c.gap);
    } else {
        const std::string trace = out.text();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 100);
    }
    EXPECT_EQ(msg->msg, c.message);
    std::string titles;
    for (const Shown_box& box : dialog_script().shown) titles += box.title;
    EXPECT_EQ(titles, c.box);
    EXPECT_EQ(file_text(DATA_FILE), c.saved ? "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,0\n" : saved_line);
    expect_every_sprite_at_its_cell();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(
        // An arrow moves the tile the way it points, so the gap goes the other way.
        Key_case{"Left: nothing right of the gap, and the board is solved", SDLK_LEFT, 15, "0",
                 "Complete", false},
        Key_case{"Right: tile 15 slides right", SDLK_RIGHT, 14, "1", "", false},
        Key_case{"Up: nothing below the gap, and the board is solved", SDLK_UP, 15, "0",
                 "Complete", false},
        Key_case{"Down: tile 12 slides down", SDLK_DOWN, 11, "1", "", false},
        Key_case{"R: a new game", SDLK_r, -1, "0", "", false},
        Key_case{"S: the game is saved", SDLK_s, 15, "saved", "", true},
        Key_case{"L: the saved game comes back", SDLK_l, 0, "7", "", false},
        Key_case{"C: the shuffle-count box, cancelled", SDLK_c, 15, "0", "入力", false},
        Key_case{"H: the help box", SDLK_h, 15, "0", "Help", false},
        Key_case{"Escape does nothing", SDLK_ESCAPE, 15, "0", "", false},
        Key_case{"Return does nothing", SDLK_RETURN, 15, "0", "", false},
        Key_case{"Q does nothing", SDLK_q, 15, "0", "", false},
        Key_case{"1 does nothing", SDLK_1, 15, "0", "", false},
        // A layout of another script: the letter in the command letter's place
        // on a US keyboard serves.
        Key_case{"Russian: к in R's place starts a game", 0x43A, -1, "0", "", false, SDL_SCANCODE_R},
        Key_case{"Ukrainian: і in S's place saves", 0x456, 15, "saved", "", true, SDL_SCANCODE_S},
        Key_case{"Greek: λ in L's place loads", 0x3BB, 0, "7", "", false, SDL_SCANCODE_L},
        Key_case{"Hebrew: ב in C's place asks the count", 0x5D1, 15, "0", "入力", false,
                 SDL_SCANCODE_C},
        Key_case{"Arabic: ا in H's place shows the help", 0x627, 15, "0", "Help", false,
                 SDL_SCANCODE_H},
        Key_case{"Russian: а in F's place does nothing", 0x430, 15, "0", "", false, SDL_SCANCODE_F},
        // A Latin letter acts by its label wherever the layout puts it.
        Key_case{"Dvorak: r in O's place starts a game", SDLK_r, -1, "0", "", false, SDL_SCANCODE_O},
        Key_case{"Dvorak: p in R's place does nothing", SDLK_p, 15, "0", "", false, SDL_SCANCODE_R},
        Key_case{"ş, a Latin letter, in S's place does nothing", 0x15F, 15, "0", "", false,
                 SDL_SCANCODE_S}));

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

namespace {

// Down pressed halfway through a slide, as a player quick on the keys would.
void press_down_mid_slide() {
    if (present_count != 16) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_DOWN;
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(GameTest, KeyPressedDuringASlideSlidesAgainOnceItEnds) {
    present_watch = press_down_mid_slide;
    push_key(SDLK_RIGHT);
    run_batch();
    present_watch = nullptr;
    run_batch();
    EXPECT_EQ(game_map->counter, 2);
    EXPECT_EQ(game_map->values[14], 11);
    EXPECT_EQ(game_map->values[15], 15);
    EXPECT_EQ(game_map->empty_idx(), 10);
    expect_every_sprite_at_its_cell();
}

TEST_F(GameTest, QuitKeepsHandlingTheRestOfItsBatch) {
    push_quit();
    push_key(SDLK_RIGHT);
    run_batch();
    EXPECT_FALSE(running);
    EXPECT_EQ(game_map->counter, 1);
}

TEST_F(GameTest, LeftClickWritesTheTraceThenSlidesTheTile) {
    const Output_capture out;
    push_button(250, 350);  // tile 15, beside the gap
    run_batch();
    EXPECT_EQ(out.text(), "クリック位置: (250, 350)\n");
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
        const Output_capture out;
        push_button(p.x, p.y, p.button);
        run_batch();
        EXPECT_EQ(out.text(), p.trace);
    }
    const Output_capture out;
    push_wheel();
    run_batch();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(game_map->values, COMPLETE);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_TRUE(dialog_script().shown.empty());  // clicks run no completion test
}


TEST_F(GameTest, TracesThatCannotBeWrittenAreDroppedAndTheNextOnesStillTried) {
    game_map->shuffle_num = 3;
    {
        const Output_capture full(STDOUT_FILENO, "/dev/full");  // every write fails
        push_button(250, 350);              // tile 15, beside the gap
        push_key(SDLK_r);
        run_batch();
    }
    EXPECT_TRUE(running);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_NE(game_map->values, COMPLETE);

    const std::string later = (scratch / "later.txt").string();
    {
        const Output_capture file(STDOUT_FILENO, later);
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

// The footer's buttons answer up to their drawn edges and not a pixel beyond:
// a press just inside each edge runs the command, one just outside runs none.
TEST_F(GameTest, FooterButtonsAnswerExactlyWithinTheirEdges) {
    struct Button {
        const char* command;
        int left, top, right, bottom;  // the outermost pixels that still count
    };
    const Button buttons[] = {
        {"start", 250, 420, 359, 479},
        {"save", 153, 421, 202, 440},
        {"load", 151, 454, 200, 473},
    };
    const std::string start_up_line = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,0\n";
    // Which commands one press ran, told by what the player would see of each.
    const auto commands_run_by_press = [&](int x, int y) {
        write_file(DATA_FILE, saved_line);
        game_map->values = COMPLETE;
        game_map->set_piece();
        msg->set_string("0");
        const Output_capture out;
        push_button(x, y);
        run_batch();
        const std::string trace = out.text();
        const std::string line = file_text(DATA_FILE);
        std::string ran;
        if (std::count(trace.begin(), trace.end(), '\n') > 1) ran += "start";  // its shuffle trace
        if (line == start_up_line) ran += "save";
        if (msg->msg == "7") ran += "load";
        return ran;
    };
    for (const Button& b : buttons) {
        const int mid_x = (b.left + b.right) / 2;
        const int mid_y = (b.top + b.bottom) / 2;
        const std::pair<int, int> inside[] = {
            {b.left, mid_y}, {b.right, mid_y}, {mid_x, b.top}, {mid_x, b.bottom}};
        const std::pair<int, int> outside[] = {
            {b.left - 1, mid_y}, {b.right + 1, mid_y}, {mid_x, b.top - 1}, {mid_x, b.bottom + 1}};
        for (const auto& [x, y] : inside)
            EXPECT_EQ(commands_run_by_press(x, y), b.command) << b.command << " at " << x << "," << y;
        for (const auto& [x, y] : outside)
            EXPECT_EQ(commands_run_by_press(x, y), "") << b.command << " at " << x << "," << y;
    }
}
