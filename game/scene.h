#pragma once
// The picture of the game: the scene, the slide frame, presenting it, and
// the window mode that boxes may disturb.

#include "sprites/sdl_handles.h"

void draw_scene();
void draw_slide_frame();  // the scene without the message line
void present();
void restore_game_window();

// For the length of one slide its presents keep the slide's own pace, not
// the compositor's: a compositor that repaints slower than 60 times a second
// would stretch the slide.
struct Slide_paced_presents {
    Slide_paced_presents();
    ~Slide_paced_presents();
    Slide_paced_presents(const Slide_paced_presents&) = delete;
    Slide_paced_presents& operator=(const Slide_paced_presents&) = delete;
};

// Readies every tile as it shows on the cleared board's black, in the
// window's format, so that a frame copies it rather than blending it. The
// footer is drawn the same way. Frames do it themselves when the window's
// format or a picture has changed; start-up does it ahead of the first frame.
void compose_tiles_on_black();

// Tile k + 1 on black in the window's format, composed if it is not yet;
// null where its picture does not fit its cell and is always blended.
const SDL_Surface* tile_on_black(int k);

// The picture as it shows on black in `format`, opaque.
Surface_ptr compose_on_black(const SDL_Surface* img, Uint32 format);

// Lets go of the composed pictures, before the library goes down.
void forget_composed_tiles();
