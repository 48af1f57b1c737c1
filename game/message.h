#pragma once
// The footer's one-line message: the move counter or "saved".

#include <string>

#include "board/rules.h"
#include "sprites/sdl_owned.h"

constexpr int MESSAGE_FONT_NOMINAL = 30;

class Message {
public:
    Font_ptr font;
    Cell_pos pos;  // the point the text is centred on
    std::string msg;

    explicit Message(Cell_pos pos);

    void set_string(const std::string& value);
    void show() const;
};
