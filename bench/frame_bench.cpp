// The scene drawn onto the window surface, against the bare memory traffic
// of the same pixels: a clear and a copy of every image byte it shows.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>

#include "bench/benches.h"
#include "board/map.h"
#include "game/footer.h"
#include "game/message.h"
#include "game/process_wide.h"
#include "sprites/text.h"

namespace {

// Copies the part of img that falls inside dst, with its top left corner at (at_x, at_y), row by
// row and without blending. Both surfaces must have 4 bytes a pixel. An image 200 wide at at_x =
// -50 has its columns 50 to 199 copied to x 0 to 149.
void copy_rows(const SDL_Surface* img, SDL_Surface* dst, int at_x, int at_y) {
    const int x0 = std::max(0, at_x);
    const int y0 = std::max(0, at_y);
    const int x1 = std::min(dst->w, at_x + img->w);
    const int y1 = std::min(dst->h, at_y + img->h);
    // Nothing overlaps; going on would turn a negative width into a huge unsigned byte count.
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
        // Makes the compiler treat the pixels as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
}

// The floor: no blending at all, the message text rendered beforehand.
void scene_floor(benchmark::State& state) {
    const Surface_ptr text = render_text(msg->font.get(), msg->msg);
    // Counted by pitch, not width, so any padding at the row ends is cleared too.
    const std::size_t surface_bytes = static_cast<std::size_t>(screen->pitch) * screen->h;
    for (auto _ : state) {
        std::memset(screen->pixels, 0, surface_bytes);
        // Positions are cut to whole units before scaling: 10.7 at scale 2 lands on 20, not 21.
        for (const Piece& piece : game_map->pieces)
            copy_rows(piece.img.get(), screen, static_cast<int>(piece.pos.x) * pixel_scale,
                      static_cast<int>(piece.pos.y) * pixel_scale);
        copy_rows(frame_img, screen, 0, FOOTER_TOP * pixel_scale);
        // The message's position is its centre: text 101 wide around x = 200 starts at 150.
        if (text)
            copy_rows(text.get(), screen, msg->pos.x * pixel_scale - text->w / 2,
                      msg->pos.y * pixel_scale - text->h / 2);
        benchmark::ClobberMemory();
    }
}

// The scene as it would be drawn without the tiles composed on black.
void scene_blended(benchmark::State& state) {
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        game_map->show();
        // Made anew each pass, since SDL writes the clipped rectangle back into it; only x and y
        // place the blit, the zero sizes are ignored.
        SDL_Rect footer{0, FOOTER_TOP * pixel_scale, 0, 0};
        SDL_BlitSurface(frame_img, nullptr, screen, &footer);
        msg->show();
        benchmark::ClobberMemory();
    }
}

// Keeps the median seconds per iteration of every benchmark, by name; the
// console output goes to stderr.
class Median_reporter : public benchmark::ConsoleReporter {
public:
    Median_reporter() : benchmark::ConsoleReporter(OO_Tabular) {
        SetOutputStream(&std::cerr);
        SetErrorStream(&std::cerr);
    }

    // Picks out the medians, converted from the run's unit to seconds, then hands all the reports
    // on so the console still shows them.
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(reports);
    }

    std::map<std::string, double> medians;
};

}  // namespace

// Registers the three benchmarks, runs them and prints one row that sets the scene against the
// floor.
void frame_rows(char* program, const std::string& where) {
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[]{
        {"scene_draw", scene_draw}, {"scene_floor", scene_floor}, {"scene_blended", scene_blended}};
    // The median is an aggregate over the five repetitions, so without them the reporter would
    // find nothing to keep.
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->MinTime(0.1)->Repetitions(5)->ReportAggregatesOnly(true);
    // The library is shown the program's name alone, so the bench's own mode arguments never reach
    // its flag parser.
    int argc = 1;
    benchmark::Initialize(&argc, &program);
    Median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must match the registered ones, as operator[] gives 0 for a name it lacks.
    const double scene = reporter.medians["scene_draw"];
    const double floor = reporter.medians["scene_floor"];
    const double blended = reporter.medians["scene_blended"];
    // The limit itself passes: 300 µs over a floor of 200 µs is 1.5 and says yes. The blended
    // figure is printed for comparison and does not affect the verdict.
    print_row({"Scene draw onto the window surface, per frame (" + where + ", median of 5)", format_us(scene),
               format_us(floor) + " (memset + memcpy of the same bytes)", format_ratio(scene / floor),
               "≤ 1.5 × floor",
               std::string(scene <= 1.5 * floor ? "yes" : "NO") + "; every tile blended instead: " +
                   format_us(blended) + " = " + format_ratio(blended / floor)});
}
