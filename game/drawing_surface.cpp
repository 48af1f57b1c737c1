#include "game/drawing_surface.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "board/constants.h"
#include "game/process_wide.h"
#include "sprites/sdl_handles.h"

namespace {

struct Renderer_free {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct Texture_free {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// Only on Wayland: the surface the game draws on and the texture it goes
// to the window as. The texture goes before its renderer.
struct Own_surface {
    std::unique_ptr<SDL_Renderer, Renderer_free> renderer;
    std::unique_ptr<SDL_Texture, Texture_free> texture;
    Surface_ptr pixels;
};
std::unique_ptr<Own_surface> own;

bool is_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

SDL_Surface* open_drawing_surface(SDL_Window* window) {
    if (!is_wayland()) return SDL_GetWindowSurface(window);
    const int w = SCREEN_WIDTH * pixel_scale;
    const int h = SCREEN_HEIGHT * pixel_scale;
    auto made = std::make_unique<Own_surface>();
    // With vsync SDL waits for the compositor's frame callback before it
    // hands over the next picture, the pace every Wayland client keeps.
    made->renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
    if (!made->renderer) return nullptr;
    constexpr Uint32 format = SDL_PIXELFORMAT_RGB888;
    made->texture.reset(SDL_CreateTexture(made->renderer.get(), format, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!made->texture) return nullptr;
    // Where the buffer is smaller than the picture, at a fractional scale, it is shrunk smoothly.
    SDL_SetTextureScaleMode(made->texture.get(), SDL_ScaleModeLinear);
    made->pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format));
    if (!made->pixels) return nullptr;
    own = std::move(made);
    return own->pixels.get();
}

int show_drawing_surface(SDL_Window* window) {
    if (!own) return SDL_UpdateWindowSurface(window);
    const SDL_Surface* pixels = own->pixels.get();
    if (SDL_UpdateTexture(own->texture.get(), nullptr, pixels->pixels, pixels->pitch) != 0) return -1;
    if (SDL_RenderCopy(own->renderer.get(), own->texture.get(), nullptr, nullptr) != 0) return -1;
    SDL_RenderPresent(own->renderer.get());
    return 0;
}

void follow_compositor_frames(bool follow) {
    if (own) SDL_RenderSetVSync(own->renderer.get(), follow ? 1 : 0);
}

SDL_Surface* drawing_surface_after_restore(SDL_Window* window) {
    return own ? own->pixels.get() : SDL_GetWindowSurface(window);
}

void close_drawing_surface() { own.reset(); }
