// The scene drawn onto the window surface, against the bare memory traffic
// of the same pixels: a clear and a copy of every image byte it shows.

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "bench/benches.h"
#include "board/map.h"
#include "game/message.h"
#include "game/world.h"
#include "sprites/text.h"

namespace {

void copy_rows(const SDL_Surface* img, SDL_Surface* dst, int at_x, int at_y) {
    const int x0 = std::max(0, at_x);
    const int y0 = std::max(0, at_y);
    const int x1 = std::min(dst->w, at_x + img->w);
    const int y1 = std::min(dst->h, at_y + img->h);
    if (x0 >= x1 || y0 >= y1) return;
    const auto bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
        std::memcpy(static_cast<Uint8*>(dst->pixels) + y * dst->pitch + x0 * 4,
                    static_cast<const Uint8*>(img->pixels) + (y - at_y) * img->pitch + (x0 - at_x) * 4,
                    bytes);
}

void scene_draw(benchmark::State& state) {
    for (auto _ : state) {
        draw_scene();
        benchmark::ClobberMemory();
    }
}

// The floor: no blending at all, the message text rendered beforehand.
void scene_floor(benchmark::State& state) {
    const Surface_ptr text = render_text(msg->font.get(), msg->msg);
    const std::size_t surface_bytes = static_cast<std::size_t>(screen->pitch) * screen->h;
    for (auto _ : state) {
        std::memset(screen->pixels, 0, surface_bytes);
        for (const Piece& piece : game_map->pieces)
            copy_rows(piece.img.get(), screen, static_cast<int>(piece.pos.x), static_cast<int>(piece.pos.y));
        copy_rows(frame_img, screen, 0, BOARD_HEIGHT);
        if (text) copy_rows(text.get(), screen, msg->pos.x - text->w / 2, msg->pos.y - text->h / 2);
        benchmark::ClobberMemory();
    }
}

// The scene as it was drawn before the tiles were composed: every tile blended.
void scene_blended(benchmark::State& state) {
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        game_map->show();
        SDL_Rect footer{0, BOARD_HEIGHT, 0, 0};
        SDL_BlitSurface(frame_img, nullptr, screen, &footer);
        msg->show();
        benchmark::ClobberMemory();
    }
}

void message_show(benchmark::State& state) {
    for (auto _ : state) {
        msg->show();
        benchmark::ClobberMemory();
    }
}

}  // namespace

void register_frame_benchmarks() {
    with_repetitions(benchmark::RegisterBenchmark("scene_draw", scene_draw));
    with_repetitions(benchmark::RegisterBenchmark("scene_floor", scene_floor));
    with_repetitions(benchmark::RegisterBenchmark("scene_blended", scene_blended));
    with_repetitions(benchmark::RegisterBenchmark("message_show", message_show));
}

void frame_rows(const Medians& medians) {
    const double scene = medians.seconds("scene_draw");
    const double floor = medians.seconds("scene_floor");
    const double blended = medians.seconds("scene_blended");
    const double text = medians.seconds("message_show");
    print_row({"Scene draw onto the window surface, per frame (dummy driver)", format_us(scene),
               format_us(floor) + " (memset + memcpy of the same bytes)", format_ratio(scene / floor),
               "≤ 1.5 × floor",
               std::string(scene <= 1.5 * floor ? "yes" : "NO") + "; every tile blended instead: " +
                   format_us(blended) + " = " + format_ratio(blended / floor) + "; message line " +
                   format_us(text) + " of it"});
}
