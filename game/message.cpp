/*
 * Renders the stored text afresh at each show and draws it on the shared screen.
 */
#include "game/message.h"

#include "game/process_wide.h"
#include "sprites/text.h"

Message::Message(SDL_Point pos) : font(open_default_font(MESSAGE_FONT_NOMINAL * pixel_scale)), pos(pos) {}

void Message::set_string(const std::string& value) { msg = value; }

void Message::show() const {
    const Surface_ptr text = render_text(font.get(), msg);
    if (!text) return;
    // At scale 2, a 60 by 40 text centred on (70, 445) starts at (110, 870).
    SDL_Rect at{pos.x * pixel_scale - text->w / 2, pos.y * pixel_scale - text->h / 2, 0, 0};
    SDL_BlitSurface(text.get(), nullptr, screen, &at);
}
