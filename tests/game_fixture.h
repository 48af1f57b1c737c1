#pragma once
// Runs the real game in-process on SDL's dummy drivers, in a scratch working
// directory holding the two images, with the scripted dialogs.

#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/map.h"
#include "game/input.h"
#include "game/main_loop.h"
#include "game/message.h"
#include "game/process_wide.h"
#include "tests/counted_window.h"
#include "tests/scripted_dialogs.h"
#include "tools/scratch_dir.h"

class GameTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queue events as the window system would deliver them.
    static void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false);
    static void push_button(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
    static void push_wheel();
    static void push_quit();

    // One pass of the main loop over whatever is queued.
    static void run_batch() { main_loop_iteration(); }

    static Uint32 pixel(int x, int y);
    // A copy of the window's drawing surface as it stands.
    static std::vector<Uint32> snapshot();
    static bool region_equal(const std::vector<Uint32>& a, const std::vector<Uint32>& b,
                             SDL_Rect region);

    // Every tile's sprite stands at the cell that holds its number.
    static void expect_every_sprite_at_its_cell();

    std::filesystem::path scratch;

private:
    std::filesystem::path home_;
};

// Points standard output or standard error of the process at a file for as
// long as it lives, so a test reads the traces and messages exactly as a pipe
// behind the game would get them.
class Output_capture {
public:
    // Into a fresh scratch file, or appending to `path` (/dev/full fails every write).
    explicit Output_capture(int fd = STDOUT_FILENO);
    Output_capture(int fd, const std::string& path);
    ~Output_capture();
    Output_capture(const Output_capture&) = delete;
    Output_capture& operator=(const Output_capture&) = delete;

    // Everything written since the capture began.
    std::string text() const;

private:
    int fd_;
    std::string path_;
    bool owns_file_ = false;
    int saved_ = -1;
};

// A file's whole content, and a file made to hold exactly these bytes.
std::string file_text(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A scratch directory holding the game's images, all but those named in `missing`.
std::filesystem::path make_scratch_dir(const std::vector<std::string>& missing);
