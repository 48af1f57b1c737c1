// A frame drawn from the tiles composed onto black must be byte for byte the
// frame that blends every tile's picture over the cleared board; the message
// line stands centred on its point in the footer.

#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board/constants.h"
#include "game/startup.h"
#include "sprites/slide.h"
#include "sprites/text.h"
#include "tests/game_fixture.h"

namespace {

// The board's own way: every tile blended over the cleared board.
void draw_blended_slide_frame() {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    game_map->show();
    SDL_Rect footer{0, BOARD_HEIGHT, 0, 0};
    SDL_BlitSurface(frame_img, nullptr, screen, &footer);
}

std::vector<Uint8> surface_bytes() {
    const auto* pixels = static_cast<const Uint8*>(screen->pixels);
    return {pixels, pixels + static_cast<std::size_t>(screen->pitch) * screen->h};
}

Pixel_pos pixel_of_cell(int idx) {
    const Cell_pos p = game_map->get_pos(idx);
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

struct Slide_case {
    const char* what;
    int tile;
    int to_cell;
};

// From the start-up board, empty cell 15.
const Slide_case SLIDES[] = {
    {"tile 15 right into the empty cell", 15, 15},
    {"tile 12 down into the empty cell", 12, 15},
    // Not a board move: the tile crosses its neighbours, which it covers in part.
    {"tile 1 across the board to the far corner", 1, 15},
};

// Compares every frame of each slide, then the board at rest, both ways.
void expect_frames_identical() {
    for (const Slide_case& slide : SLIDES) {
        SCOPED_TRACE(slide.what);
        Piece& piece = game_map->pieces[slide.tile - 1];
        const Pixel_pos home = piece.pos;
        const Pixel_pos target = pixel_of_cell(slide.to_cell);
        int frame = 0;
        while (const auto next = slide_step(piece.pos, target, DEFAULT_SLIDE_SPEED)) {
            piece.pos = *next;
            draw_slide_frame();
            const std::vector<Uint8> composed = surface_bytes();
            draw_blended_slide_frame();
            ASSERT_TRUE(composed == surface_bytes()) << "frame " << frame << " at (" << piece.pos.x
                                                     << ", " << piece.pos.y << ")";
            ++frame;
        }
        EXPECT_GT(frame, 0);
        piece.pos = home;
    }
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "a shuffled board at rest" : "the start-up board at rest");
        if (shuffled) {
            game_map->shuffle_num = 50;
            game_map->shuffle();
        }
        draw_slide_frame();
        const std::vector<Uint8> composed = surface_bytes();
        draw_blended_slide_frame();
        EXPECT_TRUE(composed == surface_bytes());
    }
}

TEST_F(GameTest, TilesDrawnFromTheirComposedCopiesLookExactlyAsBlended) {
    for (int k = 0; k < TILE_COUNT; ++k) ASSERT_NE(tile_on_black(k), nullptr) << "tile " << k + 1;
    expect_frames_identical();
}

// A tile composed for another window format is never copied in the wrong
// one, and a tile whose picture changes is composed afresh from the new one.
TEST_F(GameTest, ComposedTilesFollowTheWindowsFormatAndTheTilesPicture) {
    const SDL_Surface* first = tile_on_black(0);
    EXPECT_EQ(tile_on_black(0), first);  // already right: kept as it is

    const Surface_ptr other = compose_on_black(game_map->pieces[0].img.get(), SDL_PIXELFORMAT_RGB565);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->format->format, SDL_PIXELFORMAT_RGB565);
    EXPECT_EQ(first->format->format, screen->format->format);

    Piece& tile = game_map->pieces[0];
    tile.img.reset(SDL_ConvertSurfaceFormat(tile.img.get(), tile.img->format->format, 0));
    SDL_FillRect(tile.img.get(), nullptr, SDL_MapRGBA(tile.img->format, 200, 10, 10, 255));
    ASSERT_NE(tile_on_black(0), nullptr);
    const SDL_Surface* redrawn = tile_on_black(0);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<const Uint32*>(redrawn->pixels)[0], redrawn->format, &r, &g, &b);
    EXPECT_EQ(r, 200);
    expect_frames_identical();
}

// A tile picture of 120 × 120 with a see-through rim and a half-transparent
// band: each tile reaches 20 pixels into its neighbours' cells.
class OversizedTileTest : public GameTest {
protected:
    static constexpr int SIZE = PIECE_SIZE + 20;

    void SetUp() override {
        GameTest::SetUp();
        // The fixture starts the game on the usual picture: start again on this one.
        shut_down();
        write_oversized_picture((scratch / "piece200.png").string());
        start_up();
    }

    static void write_oversized_picture(const std::string& path) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(picture, nullptr);
        for (int y = 0; y < SIZE; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < SIZE; ++x) {
                const int rim = std::min(std::min(x, y), std::min(SIZE - 1 - x, SIZE - 1 - y));
                const Uint32 alpha = rim < 8 ? 0 : rim < 20 ? 128 : 255;
                row[x] = alpha << 24 | static_cast<Uint32>(40 + x) << 16 | static_cast<Uint32>(90 + y) << 8 | 160;
            }
        }
        const int saved = IMG_SavePNG(picture, path.c_str());
        SDL_FreeSurface(picture);
        ASSERT_EQ(saved, 0) << IMG_GetError();
    }
};

TEST_F(OversizedTileTest, TilesLargerThanTheirCellStayBlendedOverTheirNeighbours) {
    for (const Piece& piece : game_map->pieces) {
        ASSERT_EQ(piece.img->w, SIZE);
    }
    for (int k = 0; k < TILE_COUNT; ++k) EXPECT_EQ(tile_on_black(k), nullptr) << "tile " << k + 1;
    expect_frames_identical();
    // Tile 2's half-transparent rim lies over tile 1's: the two mix there.
    draw_slide_frame();
    const Uint32 mixed = pixel(PIECE_SIZE + 10, 50);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    game_map->pieces[1].show();
    EXPECT_NE(mixed, pixel(PIECE_SIZE + 10, 50));
}

// Pixels from left to right and top to bottom, both ends included.
struct Ink_box {
    int left = SCREEN_WIDTH, top = SCREEN_HEIGHT, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void take(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    double centre_x() const { return (left + right + 1) / 2.0; }
    double centre_y() const { return (top + bottom + 1) / 2.0; }
};

// The pixels in which two pictures of the window differ.
Ink_box differing_pixels(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    Ink_box box;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (a[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] !=
                b[static_cast<std::size_t>(y * SCREEN_WIDTH + x)])
                box.take(x, y);
    return box;
}

// How far the middle of the text's own pixels lies from the middle of the
// box it is rendered in: digits and lower case stand above it, and each
// glyph's side bearings differ.
std::pair<double, double> ink_offset(const std::string& text) {
    const Surface_ptr rendered = render_text(msg->font.get(), text);
    Ink_box ink;
    for (int y = 0; y < rendered->h; ++y)
        for (int x = 0; x < rendered->w; ++x) {
            Uint8 r = 0, g = 0, b = 0, alpha = 0;
            const auto* row = static_cast<const Uint8*>(rendered->pixels) + y * rendered->pitch;
            SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], rendered->format, &r, &g, &b, &alpha);
            if (alpha != 0) ink.take(x, y);
        }
    return {ink.centre_x() - rendered->w / 2.0, ink.centre_y() - rendered->h / 2.0};
}

}  // namespace

TEST_F(GameTest, MessageLineIsCentredOnItsPointWhateverItsWidth) {
    for (const char* text : {"0", "saved", "20480"}) {
        msg->set_string(text);
        // The message's own pixels: the slide frame is the scene without it.
        draw_slide_frame();
        const std::vector<Uint32> frame = snapshot();
        draw_scene();
        const Ink_box ink = differing_pixels(frame, snapshot());
        ASSERT_FALSE(ink.empty()) << text;
        const auto [dx, dy] = ink_offset(text);
        // The point in the footer's picture left free for it.
        EXPECT_NEAR(ink.centre_x() - dx, 70, 1.0) << text;
        EXPECT_NEAR(ink.centre_y() - dy, 445, 1.0) << text;
    }
}
