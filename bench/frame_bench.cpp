// The frame: the scene drawn onto the window surface, against the bare
// memory traffic of the same pixels, and the blit path SDL takes for it.

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/benches.h"
#include "board/map.h"
#include "game/message.h"
#include "game/world.h"

namespace {

// Copies an image's rows onto the surface at `at`, opaque, as memcpy does.
void copy_rows(const SDL_Surface* img, SDL_Surface* dst, SDL_Rect at) {
    const int x0 = std::max(0, at.x);
    const int y0 = std::max(0, at.y);
    const int x1 = std::min(dst->w, at.x + img->w);
    const int y1 = std::min(dst->h, at.y + img->h);
    if (x0 >= x1 || y0 >= y1) return;
    const auto bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
        const auto* from = static_cast<const Uint8*>(img->pixels) + (y - at.y) * img->pitch +
                           (x0 - at.x) * 4;
        auto* to = static_cast<Uint8*>(dst->pixels) + y * dst->pitch + x0 * 4;
        std::memcpy(to, from, bytes);
    }
}

SDL_Rect tile_rect(const Piece& piece) {
    return {static_cast<int>(piece.pos.x), static_cast<int>(piece.pos.y), 0, 0};
}

void scene_draw(benchmark::State& state) {
    for (auto _ : state) {
        draw_scene();
        benchmark::ClobberMemory();
    }
}

// The scene without its tiles and footer: the clear and the message line.
void scene_unblended(benchmark::State& state) {
    const std::size_t surface_bytes = static_cast<std::size_t>(screen->pitch) * screen->h;
    for (auto _ : state) {
        std::memset(screen->pixels, 0, surface_bytes);
        msg->show();
        benchmark::ClobberMemory();
    }
}

// The floor: clear the surface and copy every image byte the scene puts on
// it, the message text pre-rendered, with no blending at all.
void scene_floor(benchmark::State& state) {
    const Surface_ptr text = render_text(msg->font.get(), msg->msg);
    const std::size_t surface_bytes = static_cast<std::size_t>(screen->pitch) * screen->h;
    for (auto _ : state) {
        std::memset(screen->pixels, 0, surface_bytes);
        for (const Piece& piece : game_map->pieces) copy_rows(piece.img.get(), screen, tile_rect(piece));
        copy_rows(frame_img, screen, {0, BOARD_HEIGHT, 0, 0});
        if (text) copy_rows(text.get(), screen, {msg->pos.x - text->w / 2, msg->pos.y - text->h / 2, 0, 0});
        benchmark::ClobberMemory();
    }
}

void slide_frame_present(benchmark::State& state) {
    for (auto _ : state) {
        draw_slide_frame();
        present();
    }
}

void message_show(benchmark::State& state) {
    for (auto _ : state) {
        msg->show();
        benchmark::ClobberMemory();
    }
}

void tile_blit(benchmark::State& state) {
    SDL_Surface* img = game_map->pieces[0].img.get();
    for (auto _ : state) {
        SDL_Rect at{100, 100, 0, 0};
        SDL_BlitSurface(img, nullptr, screen, &at);
        benchmark::ClobberMemory();
    }
}

void tile_copy(benchmark::State& state) {
    const SDL_Surface* img = game_map->pieces[0].img.get();
    for (auto _ : state) {
        copy_rows(img, screen, {100, 100, 0, 0});
        benchmark::ClobberMemory();
    }
}

Surface_ptr in_format(SDL_Surface* img, Uint32 format) {
    Surface_ptr copy{SDL_ConvertSurfaceFormat(img, format, 0)};
    SDL_SetSurfaceBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
    return copy;
}

// The same tile with its channels in another order: SDL has no matched
// blitter for it and falls back to its generic per-pixel-alpha loop.
void tile_blit_generic(benchmark::State& state) {
    const Surface_ptr img = in_format(game_map->pieces[0].img.get(), SDL_PIXELFORMAT_RGBA8888);
    for (auto _ : state) {
        SDL_Rect at{100, 100, 0, 0};
        SDL_BlitSurface(img.get(), nullptr, screen, &at);
        benchmark::ClobberMemory();
    }
}

// SDL's blit map starts with these fields; `data` holds the blitter that
// SDL chose for this source onto this destination.
struct Blit_map_head {
    SDL_Surface* dst;
    int identity;
    void* blit;
    void* data;
};

void* chosen_blitter(SDL_Surface* src, SDL_Surface* dst) {
    SDL_Rect at{0, 0, 0, 0};
    if (SDL_BlitSurface(src, nullptr, dst, &at) != 0) return nullptr;
    const auto* head = reinterpret_cast<const Blit_map_head*>(src->map);
    return head != nullptr && head->dst == dst ? head->data : nullptr;
}

std::string format_name(Uint32 format) {
    // SDL calls the window's layout RGB888; it is XRGB8888, alpha byte unused.
    if (format == SDL_PIXELFORMAT_RGB888) return "XRGB8888";
    std::string name = SDL_GetPixelFormatName(format);
    const std::string prefix = "SDL_PIXELFORMAT_";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

struct Blit_check {
    bool fast = false;
    std::string formats;  // source onto destination
    std::string blitter;
};

// The tiles, the footer and the message text must all take the blitter that
// SDL keeps for a source whose colour channels match the destination's: the
// same one it picks for ARGB8888 onto ARGB8888, not its generic loop.
Blit_check check_blit_path() {
    draw_scene();
    SDL_Surface* tile = game_map->pieces[0].img.get();
    const Surface_ptr text = render_text(msg->font.get(), msg->msg);
    const Surface_ptr same_layout_dst{
        SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888)};
    const Surface_ptr matched_src = in_format(tile, SDL_PIXELFORMAT_ARGB8888);
    const Surface_ptr generic_src = in_format(tile, SDL_PIXELFORMAT_RGBA8888);

    void* tile_fn = chosen_blitter(tile, screen);
    void* frame_fn = chosen_blitter(frame_img, screen);
    void* text_fn = text ? chosen_blitter(text.get(), screen) : tile_fn;
    void* matched_fn = chosen_blitter(matched_src.get(), same_layout_dst.get());
    void* generic_fn = chosen_blitter(generic_src.get(), screen);
    draw_scene();

    Blit_check check;
    const bool formats_right = screen->format->format == SDL_PIXELFORMAT_RGB888 &&
                               tile->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                               frame_img->format->format == SDL_PIXELFORMAT_ARGB8888;
    // An opaque footer is drawn as a plain copy, which is faster still.
    SDL_BlendMode frame_mode = SDL_BLENDMODE_BLEND;
    SDL_GetSurfaceBlendMode(frame_img, &frame_mode);
    const bool footer_copied = frame_mode == SDL_BLENDMODE_NONE;
    check.fast = formats_right && tile_fn != nullptr && tile_fn == matched_fn &&
                 tile_fn != generic_fn && (footer_copied || frame_fn == tile_fn) &&
                 text_fn == tile_fn;
    check.formats = format_name(tile->format->format) + " onto " + format_name(screen->format->format);
    if (tile_fn == nullptr)
        check.blitter = "blit map unreadable";
    else if (check.fast)
        check.blitter = footer_copied
                            ? "SDL's matched RGB-to-RGB alpha blitter (tiles, text); the opaque footer is copied"
                            : "SDL's matched RGB-to-RGB alpha blitter (tiles, footer, text)";
    else
        check.blitter = "not SDL's matched blitter for every image";
    return check;
}

}  // namespace

void register_frame_benchmarks() {
    with_repetitions(benchmark::RegisterBenchmark("scene_draw", scene_draw));
    with_repetitions(benchmark::RegisterBenchmark("scene_floor", scene_floor));
    with_repetitions(benchmark::RegisterBenchmark("scene_unblended", scene_unblended));
    with_repetitions(benchmark::RegisterBenchmark("slide_frame_present", slide_frame_present));
    with_repetitions(benchmark::RegisterBenchmark("message_show", message_show));
    with_repetitions(benchmark::RegisterBenchmark("tile_blit", tile_blit));
    with_repetitions(benchmark::RegisterBenchmark("tile_copy", tile_copy));
    with_repetitions(benchmark::RegisterBenchmark("tile_blit_generic", tile_blit_generic));
}

void frame_rows(const Medians& medians) {
    const double scene = medians.seconds("scene_draw");
    const double floor = medians.seconds("scene_floor");
    const double blends = scene - medians.seconds("scene_unblended");
    print_row({"Scene draw onto the window surface, per frame (dummy driver)", format_us(scene),
               format_us(floor) + " (memset + memcpy of the same bytes)", format_ratio(scene / floor),
               "≤ 3 × floor",
               std::string(scene <= 3 * floor ? "yes" : "NO") + "; 15 tile blends + footer " +
                   format_us(blends) + " = " + format_percent(blends / scene) +
                   " (the scene less its clear and message line)"});

    const double show = medians.seconds("message_show");
    print_row({"Message line render + blit, per show", format_us(show), "—",
               format_percent(show / scene) + " of the scene draw", "report", ""});

    const Blit_check check = check_blit_path();
    const double blit = medians.seconds("tile_blit");
    const double copy = medians.seconds("tile_copy");
    const double generic = medians.seconds("tile_blit_generic");
    print_row({"Tile blend " + check.formats + ", per tile", format_us(blit),
               format_us(copy) + " (memcpy of its rows)", format_ratio(blit / copy), "fast path",
               std::string(check.fast ? "yes: " : "NO: ") + check.blitter + "; its generic one " +
                   format_us(generic) + " = " + format_ratio(generic / blit) + " slower"});
}

// The same scene under a real X server: the present costs what X makes it cost.
namespace {

void x11_scene_present(benchmark::State& state) {
    for (auto _ : state) {
        draw_scene();
        present();
    }
}

// The same with a present of no rectangle: whatever a present costs beyond
// the drawing is what separates the two.
void x11_scene_empty_present(benchmark::State& state) {
    SDL_Rect none{0, 0, 0, 0};
    for (auto _ : state) {
        draw_scene();
        SDL_UpdateWindowSurfaceRects(window, &none, 0);
    }
}

// Without a renderer SDL hands the surface to X as an image, through a
// shared-memory segment where the server allows it.
bool maps_shared_segment() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/SYSV") != std::string::npos) return true;
    return false;
}

std::string surface_backing() {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (renderer == nullptr)
        return maps_shared_segment() ? "X11 shared-memory image" : "X11 image, not shared";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::string backing = std::string(info.name) + " texture";
    if (backing.rfind("opengl", 0) == 0) {
        using Get_string = const unsigned char* (*)(unsigned);
        constexpr unsigned GL_RENDERER_NAME = 0x1F01;
        const auto get_string = reinterpret_cast<Get_string>(SDL_GL_GetProcAddress("glGetString"));
        if (get_string != nullptr)
            if (const unsigned char* name = get_string(GL_RENDERER_NAME)) {
                const std::string renderer = reinterpret_cast<const char*>(name);
                backing += " on " + renderer.substr(0, renderer.find(" ("));
            }
    }
    return backing;
}

}  // namespace

void register_x11_benchmarks() {
    with_repetitions(benchmark::RegisterBenchmark("x11_scene_present", x11_scene_present));
    with_repetitions(benchmark::RegisterBenchmark("x11_scene_empty_present", x11_scene_empty_present));
}

void x11_rows(const Medians& medians) {
    const double full = medians.seconds("x11_scene_present");
    const double empty = medians.seconds("x11_scene_empty_present");
    print_row({"Scene draw + present, per frame (Xvfb; surface: " + surface_backing() + ", " +
                   format_name(screen->format->format) + ")",
               format_us(full), format_us(empty) + " (same, empty present)",
               format_ratio(full / empty), "report",
               "present = " + format_percent((full - empty) / full) + " of the frame"});
}
