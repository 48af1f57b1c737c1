#pragma once
// The footer's one-line message: the move counter or "saved".

#include <string>

#include "sprites/sdl_handles.h"

constexpr int MESSAGE_FONT_NOMINAL = 30;

class Message {
public:
    Font_ptr font;
    SDL_Point pos;  // the point the text is centred on, in the desktop's units
    std::string msg;

    explicit Message(SDL_Point pos);

    void set_string(const std::string& value);
    void show() const;
};
