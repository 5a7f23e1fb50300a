// Pilefall as a user runs it: the real program, headless, driven by a script,
// checked on the frames it captures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <time.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bmp_file.h"
#include "support/dirs.h"
#include "support/test_game.h"

using testgame::Picture;
using testgame::ReadBmp24;
using testgame::Rgb;

namespace {

const std::string Program = std::string(testgame::BinaryDir()) + "/src/game/pilefall";
const std::string Pictures = std::string(testgame::BinaryDir()) + "/src/game/bmp/";

struct Outcome {
  int32_t status = -1;
  double seconds = 0;
};

// Runs the game with its own runtime directory (a parallel run is another program, not a second instance).
Outcome RunGame(const testgame::TempDir& dir, const std::string& script, const std::string& options) {
  testgame::WriteFile(dir.File("script.txt"), script);
  const std::string command = "env OM_RUNTIME_DIR='" + dir.File("runtime") + "' SDL_AUDIODRIVER=dummy '" + Program +
                              "' --headless --no-sound --script '" + dir.File("script.txt") + "' " + options +
                              " 2>'" + dir.File("stderr.txt") + "'";
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const int raw = std::system(command.c_str());
  clock_gettime(CLOCK_MONOTONIC, &end);
  Outcome run;
  run.seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class GamePlay : public testing::Test {
 protected:
  void SetUp() override {
    blocks = ReadBmp24(Pictures + "block.bmp");
    back = ReadBmp24(Pictures + "back.bmp");
    ASSERT_TRUE(blocks.Valid() && back.Valid()) << "the game's pictures are not next to the program";
  }
  // Board cell (c, r) of a captured frame shows tile v (its transparent pixels show the background).
  ::testing::AssertionResult ShowsTile(const Picture& frame, int32_t c, int32_t r, int32_t v) const {
    return ShowsTileAt(frame, 170 + 30 * c, 120 + 30 * r, v);
  }
  // Tile v drawn with its top-left corner at (x0, y0).
  ::testing::AssertionResult ShowsTileAt(const Picture& frame, int32_t x0, int32_t y0, int32_t v) const {
    int32_t wrong = 0;
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 30; ++x) {
        Rgb expected = blocks.At(30 * v + x, y);
        if (expected == Rgb{0, 0, 0}) expected = back.At(x0 + x, y0 + y);
        if (!testgame::Near(frame.At(x0 + x, y0 + y), expected, 8)) ++wrong;
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " of 900 pixels at (" << x0 << "," << y0 << ") are not tile " << v;
  }
  Picture Capture(const testgame::TempDir& dir, const std::string& name) const {
    Picture p = ReadBmp24(dir.File(name));
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    return p;
  }
  Picture blocks, back;
};

}  // namespace

TEST_F(GamePlay, TheFirstPieceLandsInRowElevenColumnsTwoAndThree) {
  testgame::TempDir dir;
  const Outcome run = RunGame(dir, "1 mouse move 400 300\n", "--frames 380 --capture 100:" + dir.File("falling.bmp") +
                                                            " --capture 375:" + dir.File("landed.bmp"));
  ASSERT_EQ(run.status, 0) << testgame::ReadFile(dir.File("stderr.txt"));
  const Picture landed = Capture(dir, "landed.bmp");
  EXPECT_TRUE(ShowsTile(landed, 2, 11, 5));
  EXPECT_TRUE(ShowsTile(landed, 3, 11, 2));
  EXPECT_TRUE(ShowsTile(landed, 4, 11, 0));
  EXPECT_TRUE(ShowsTile(landed, 1, 11, 0));

  const Picture falling = Capture(dir, "falling.bmp");
  EXPECT_TRUE(ShowsTile(falling, 2, 11, 0)) << "nothing has landed yet";
  // The mouse box: magenta inside, a black outline, at the mouse position.
  EXPECT_TRUE(testgame::Near(falling.At(410, 310), {255, 0, 255}, 8));
  EXPECT_EQ(falling.At(400, 300), (Rgb{0, 0, 0}));
  EXPECT_EQ(falling.At(429, 329), (Rgb{0, 0, 0}));
  EXPECT_FALSE(testgame::Near(falling.At(431, 331), {255, 0, 255}, 40));
  // The debug line at the top left: white text on dark blue while a piece falls.
  int32_t white = 0, blue = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 140; ++x) {
      const Rgb p = falling.At(x, y);
      white += testgame::Near(p, {255, 255, 255}, 8);
      blue += testgame::Near(p, {0, 0, 128}, 8);
    }
  EXPECT_GT(white, 150);
  EXPECT_GT(blue, 600);
}

TEST_F(GamePlay, OneLeftPressMovesTheLandingPlaceOneColumnAndAHeldKeyOnlyOnce) {
  testgame::TempDir dir;
  const Outcome run = RunGame(dir, "5 key down LEFT\n", "--frames 375 --capture 370:" + dir.File("landed.bmp"));
  ASSERT_EQ(run.status, 0);
  const Picture landed = Capture(dir, "landed.bmp");
  EXPECT_TRUE(ShowsTile(landed, 1, 11, 5));
  EXPECT_TRUE(ShowsTile(landed, 2, 11, 2));
  EXPECT_TRUE(ShowsTile(landed, 3, 11, 0));
}

TEST_F(GamePlay, HoldingTheDownArrowLandsThePieceSooner) {
  testgame::TempDir dir;
  // At 200 px/s the first piece lands near frame 122 and the second is still high up at 200.
  const Outcome run = RunGame(dir, "2 key down DOWN\n", "--frames 205 --capture 200:" + dir.File("fast.bmp"));
  ASSERT_EQ(run.status, 0);
  const Picture fast = Capture(dir, "fast.bmp");
  EXPECT_TRUE(ShowsTile(fast, 2, 11, 5));
  EXPECT_TRUE(ShowsTile(fast, 3, 11, 2));

  testgame::TempDir slow;
  ASSERT_EQ(RunGame(slow, "", "--frames 205 --capture 200:" + slow.File("slow.bmp")).status, 0);
  EXPECT_TRUE(ShowsTile(Capture(slow, "slow.bmp"), 2, 11, 0)) << "without the down arrow it is still falling";
}

TEST_F(GamePlay, BlocksLyingOnTheFloorStayAndAPairLandingOnOneBlockVanishesWithIt) {
  testgame::TempDir dir;
  // Second piece two columns right (two presses, each polled as a press):
  // four side by side on the floor. The third lands on the first pair.
  const std::string script =
      "365 key down RIGHT\n366 key up RIGHT\n368 key down RIGHT\n369 key up RIGHT\n";
  const Outcome run = RunGame(dir, script,
                       "--frames 1090 --capture 725:" + dir.File("four.bmp") + " --capture 1085:" + dir.File("corner.bmp"));
  ASSERT_EQ(run.status, 0);
  const Picture four = Capture(dir, "four.bmp");
  for (int32_t c = 2; c <= 5; ++c) EXPECT_TRUE(ShowsTile(four, c, 11, c % 2 == 0 ? 5 : 2)) << "column " << c;
  // The third pair (columns 2 and 3) lands in row 10 on the first pair: the
  // corner rule removes it with the block under its left block.
  const Picture corner = Capture(dir, "corner.bmp");
  EXPECT_TRUE(ShowsTile(corner, 2, 10, 0));
  EXPECT_TRUE(ShowsTile(corner, 3, 10, 0));
  EXPECT_TRUE(ShowsTile(corner, 2, 11, 0));
  EXPECT_TRUE(ShowsTile(corner, 3, 11, 2));
}

// A frame draws the board first and then spawns, moves and removes: the frame
// in which the third pair lands and takes the block under it away still shows
// that block (drawn before the removal) together with the pair resting on it;
// the next frame shows all three gone.
TEST_F(GamePlay, AFrameDrawsTheBoardBeforeItMovesAndRemoves) {
  testgame::TempDir dir;
  const std::string script =
      "365 key down RIGHT\n366 key up RIGHT\n368 key down RIGHT\n369 key up RIGHT\n";
  constexpr int32_t First = 1044, Last = 1064;
  std::string captures;
  for (int32_t f = First; f <= Last; ++f) captures += " --capture " + std::to_string(f) + ":" + dir.File(std::to_string(f) + ".bmp");
  ASSERT_EQ(RunGame(dir, script, "--frames 1070" + captures).status, 0);
  int32_t lastWithBlock = -1;
  for (int32_t f = First; f <= Last; ++f)
    if (ShowsTile(Capture(dir, std::to_string(f) + ".bmp"), 2, 11, 5)) lastWithBlock = f;
  ASSERT_GT(lastWithBlock, First) << "the removal happens inside the captured frames";
  ASSERT_LT(lastWithBlock, Last);
  const Picture landing = Capture(dir, std::to_string(lastWithBlock) + ".bmp");
  EXPECT_TRUE(ShowsTile(landing, 2, 10, 5)) << "the pair rests on the block in the frame that removes it";
  EXPECT_TRUE(ShowsTile(landing, 3, 10, 2));
  const Picture after = Capture(dir, std::to_string(lastWithBlock + 1) + ".bmp");
  EXPECT_TRUE(ShowsTile(after, 2, 10, 0));
  EXPECT_TRUE(ShowsTile(after, 3, 10, 0));
  EXPECT_TRUE(ShowsTile(after, 2, 11, 0));
}

// The board is drawn before the piece moves: a pair dropped with the down
// arrow held lands on the first pair (row 10, at 3 pixels a frame one pixel
// into the row) and is removed with it in that frame, so the frame shows the
// pair only where the falling piece is drawn, one pixel below its cell. A
// board drawn after the move (and before the removal) would show it at its
// cell too, over the piece.
TEST_F(GamePlay, TheFrameOfALandingShowsTheBoardAsItWasBeforeTheMove) {
  testgame::TempDir dir;
  constexpr int32_t First = 222, Last = 244;
  std::string captures;
  for (int32_t f = First; f <= Last; ++f) captures += " --capture " + std::to_string(f) + ":" + dir.File(std::to_string(f) + ".bmp");
  ASSERT_EQ(RunGame(dir, "1 key down DOWN\n", "--frames 246" + captures).status, 0);
  // The last frame that shows the falling pair's left block in column 2 above
  // row 11 (where the first pair lies), and where.
  int32_t last = -1;
  std::vector<int32_t> at;
  for (int32_t f = First; f <= Last; ++f) {
    const Picture frame = Capture(dir, std::to_string(f) + ".bmp");
    std::vector<int32_t> ys;
    for (int32_t y = 360; y < 450; ++y)
      if (ShowsTileAt(frame, 230, y, 5)) ys.push_back(y);
    if (!ys.empty()) last = f, at = ys;
  }
  ASSERT_GT(last, First) << "the landing happens inside the captured frames";
  ASSERT_LT(last, Last);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 421) << "the pair where the falling piece is drawn, not at its cell (420)";
  const Picture landing = Capture(dir, std::to_string(last) + ".bmp");
  EXPECT_TRUE(ShowsTileAt(landing, 260, 421, 2));
  EXPECT_FALSE(ShowsTile(landing, 2, 10, 5));
  EXPECT_FALSE(ShowsTile(landing, 3, 10, 2));
  EXPECT_TRUE(ShowsTile(landing, 2, 11, 5)) << "the first pair's block, removed with it at the end of the frame";
}

TEST_F(GamePlay, EscapeEndsTheRunBeforeTheFrameLimit) {
  testgame::TempDir dir;
  const Outcome run = RunGame(dir, "20 key down ESCAPE\n", "--frames 100000000");
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(run.seconds, 30.0);
}
