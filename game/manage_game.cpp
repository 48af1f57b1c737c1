/*
 * Carries out the commands on the shared board and reports through the message line or a box.
 * Saving and loading pass the tile values and the counter through the save file as one record; a
 * refusal goes to say and leaves board and message as they were. The two box commands end by
 * restoring the game window.
 */
#include "game/manage_game.h"

#include <string>

#include "board/map.h"
#include "game/dialogs.h"
#include "game/message.h"
#include "game/save_file.h"
#include "game/say.h"
#include "game/shuffle_answer.h"
#include "game/process_wide.h"

namespace {

constexpr const char* HELP_TITLE = "Help";
constexpr const char* HELP_MESSAGE =
    "R: スタート\n"
    "S: セーブ\n"
    "L: ロード\n"
    "C: シャッフル回数 (初期値100)\n"
    "H: ヘルプ";

constexpr const char* INPUT_TITLE = "入力";
constexpr const char* INPUT_PROMPT = "シャッフル回数を入力してください（1〜1000）：";
constexpr const char* INPUT_INITIAL = "100";
constexpr const char* WARNING_TITLE = "エラー";
constexpr const char* WARNING_MESSAGE = "数値を入力してください（1〜1000）";

constexpr const char* SAVED_MESSAGE = "saved";

}  // namespace

void Manage_game::start() {
    game_map->shuffle();
    msg->set_string("0");
}

void Manage_game::save() {
    const Save_record record{game_map->values, game_map->counter};
    const auto written = write_save_file(DATA_FILE, format_record(record));
    if (const Refusal* refusal = refusal_of(written)) {
        say(std::string(DATA_FILE) + ": not saved: " + refusal->reason);
        return;
    }
    msg->set_string(SAVED_MESSAGE);
}

void Manage_game::load() {
    const auto read = read_save_record(DATA_FILE);
    if (const Refusal* refusal = refusal_of(read)) {
        say(std::string(DATA_FILE) + ": not loaded: " + refusal->reason);
        return;
    }
    // A refusal has returned above, so this get cannot throw, and the board is first touched here,
    // with the record already parsed.
    const auto& record = std::get<Save_record>(read);
    game_map->values = record.values;
    game_map->counter = record.counter;
    game_map->set_piece();
    msg->set_string(std::to_string(game_map->counter));
    msg->show();
}

void Manage_game::input_shuffle_num(Map& map) {
    for (;;) {
        const auto answer = input_box(INPUT_TITLE, INPUT_PROMPT, INPUT_INITIAL);
        if (!answer) break;
        if (const auto number = parse_shuffle_answer(*answer)) {
            map.shuffle_num = *number;
            break;
        }
        warning_box(WARNING_TITLE, WARNING_MESSAGE);
    }
    // Cancelling and a valid number both lead here, so the window is restored once, not between a
    // warning and the next prompt.
    restore_game_window();
}

void Manage_game::help() {
    info_box(HELP_TITLE, HELP_MESSAGE);
    restore_game_window();
}
