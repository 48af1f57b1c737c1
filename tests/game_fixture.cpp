/*
 * Builds a fresh game around each test and takes it down again, queues made-up SDL events for the
 * next pass of the main loop, and reads pixels and sprite positions back. The working directory,
 * the environment and the game's globals belong to the whole process, so tests in one process must
 * run one after another. Output is captured by pointing the descriptor itself at a file, with
 * buffers flushed around each switch so that text lands on the side it was written for.
 */
#include "tests/game_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "board/random.h"
#include "game/startup.h"

std::filesystem::path make_scratch_dir(const std::vector<std::string>& missing) {
    return make_scratch_dir(VELKARI_DATA_DIR, missing);
}

void GameTest::SetUp() {
    // SDL reads both variables when it initialises, so they are set before start_up.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    home_ = std::filesystem::current_path();
    scratch = make_scratch_dir(VELKARI_DATA_DIR);
    std::filesystem::current_path(scratch);
    reset_dialog_script();
    seed_shuffle_engine(1);
    start_up();
    // Zeroed after start_up, so a test counts only what its own actions cause.
    window_restore_count = 0;
    present_count = 0;
}

void GameTest::TearDown() {
    present_watch = nullptr;
    shut_down();
    // Step out of the scratch directory before deleting it, or the process would be left in a
    // directory that is gone.
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch);
}

void GameTest::push_key(SDL_Keycode key, Uint16 mod, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void GameTest::push_button(int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void GameTest::push_wheel() {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
}

void GameTest::push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

Uint32 GameTest::pixel(int x, int y) {
    // The pitch is in bytes and may include padding, so the row is found by bytes and only then
    // indexed by pixel.
    const auto* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

std::vector<Uint32> GameTest::snapshot() {
    std::vector<Uint32> copy;
    copy.reserve(static_cast<std::size_t>(screen->w * screen->h));
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) copy.push_back(pixel(x, y));
    return copy;
}

bool GameTest::region_equal(const std::vector<Uint32>& a, const std::vector<Uint32>& b,
                            SDL_Rect region) {
    for (int y = region.y; y < region.y + region.h; ++y)
        for (int x = region.x; x < region.x + region.w; ++x)
            if (a[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] !=
                b[static_cast<std::size_t>(y * SCREEN_WIDTH + x)])
                return false;
    return true;
}

void GameTest::expect_every_sprite_at_its_cell() {
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int tile = game_map->values[cell];
        if (tile == 0) continue;
        // Tile n has its sprite at pieces[n - 1]; the gap, 0, has none and would index -1.
        EXPECT_EQ(game_map->pieces[tile - 1].pos,
                  (Pixel_pos{double(Map::pos[cell].x), double(Map::pos[cell].y)}))
            << "tile " << tile << " in cell " << cell;
    }
}

namespace {

std::string scratch_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkari-stdout-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

void flush_all() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

}  // namespace

// The delegated constructor finishes first, so the flag is set last and a path given by the caller
// is never removed.
Output_capture::Output_capture(int fd) : Output_capture(fd, scratch_file()) { owns_file_ = true; }

Output_capture::Output_capture(int fd, const std::string& path) : fd_(fd), path_(path) {
    flush_all();
    saved_ = dup(fd_);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file >= 0) {
        dup2(file, fd_);
        close(file);
    }
}

Output_capture::~Output_capture() {
    // Flush while fd_ still points at the file, or buffered text would come out on the restored
    // output.
    flush_all();
    dup2(saved_, fd_);
    close(saved_);
    if (owns_file_) std::filesystem::remove(path_);
}

std::string Output_capture::text() const {
    flush_all();
    return file_text(path_);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
