/*
 * Checks the rules of a falling two-block game by driving it one frame at a time and reading the
 * globals Board, Piece and FrameState. Board is indexed column first: columns 0 and 9 and row 12
 * hold 99 as walls and floor, which leaves columns 1 to 8 and rows 0 to 11 for blocks. A piece at
 * Column c and Row r covers columns c + 1 and c + 2 of board row r + 1, so Row 10 means resting in
 * row 11. Tests reset the board, set cells, keys or the frame length, then spawn and update; a key
 * press counts only once an update has polled it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_fixture.h"
#include "game/board.h"
#include "om/om.h"
#include "plat/test.h"

using namespace pilefall;

namespace {

class Game : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(1000);
    // No display here: the records must not point at surfaces of an earlier test.
    displaytest::ResetRecords();
    ResetBoard();
    // At the starting speed of 100 px/s this is 1.67 pixels a frame, of which the piece moves 1.
    FrameState.FrameSeconds = 1.0f / 60;
  }
  // Rows drawn as text, row 0 first; '.' empty, '#' a block (walls left out).
  static std::vector<std::string> Picture() {
    std::vector<std::string> rows;
    for (int32_t r = 0; r <= 11; ++r) {
      std::string row;
      for (int32_t c = 1; c <= 8; ++c) row += Board[c][r] ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // Text column 0 goes to board column 1, so the walls stay untouched. Each '#' is stored as 1,
  // and rows missing from the list keep what they held.
  static void Place(const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) Board[c + 1][r] = rows[r][c] == '#' ? 1 : 0;
  }
  // Runs frames of the piece until it lands; returns the frames it took.
  static int32_t FallUntilLanded(int32_t limit = 2000) {
    SpawnPiece();
    for (int32_t n = 1; n <= limit; ++n) {
      UpdatePiece();
      if (!Piece.Active) return n;
    }
    // The piece never landed within the limit; callers test for a result above 0 to catch this.
    return -1;
  }
};

}  // namespace

TEST_F(Game, TheFirstPieceLandsOnTheFloorInRowElevenColumnsTwoAndThree) {
  EXPECT_EQ(SpawnPiece(), 1);
  EXPECT_EQ(SpawnPiece(), 0) << "one piece at a time";
  int32_t rowAtLanding = -99;
  // The row is read after each update, so the value left over is that of the landing frame itself.
  for (int32_t n = 0; n < 2000 && Piece.Active; ++n) {
    UpdatePiece();
    rowAtLanding = Piece.Row;
  }
  EXPECT_EQ(rowAtLanding, 10);
  EXPECT_EQ(Board[2][11], 5);
  EXPECT_EQ(Board[3][11], 2);
  EXPECT_EQ(Picture()[11], ".##.....");
}

TEST_F(Game, AFrameMovesTheDroppedFractionAway) {
  SpawnPiece();
  for (int i = 0; i < 10; ++i) UpdatePiece();
  // Had the fractions been carried over, ten frames of 1.67 pixels would give 16.
  EXPECT_EQ(Piece.PixelY, 10) << "100 px/s at 60 frames/s is one whole pixel a frame";
}

TEST_F(Game, SidewaysMovesTakeOneColumnPerPressAndStopAtTheWalls) {
  // A press is a poll that finds the key down after one that found it up and
  // one before that found it up too (down again right after a release reads held).
  auto press = [](win::UINT key) {
    plat::test::PressKey(key);
    UpdatePiece();
    plat::test::ReleaseKey(key);
    UpdatePiece();
    UpdatePiece();
  };
  SpawnPiece();
  plat::test::PressKey(win::VK_LEFT);
  UpdatePiece();
  EXPECT_EQ(Piece.Column, 0);
  for (int i = 0; i < 5; ++i) UpdatePiece();
  EXPECT_EQ(Piece.Column, 0) << "a held key moves once";
  plat::test::ReleaseKey(win::VK_LEFT);
  UpdatePiece();
  UpdatePiece();
  press(win::VK_LEFT);
  EXPECT_EQ(Piece.Column, 0) << "the wall stops it";
  // Six presses cross from column 0 to 6 and the other four push against the wall, which also
  // gives PixelX the frames it needs to reach 6 × 30 = 180.
  for (int i = 0; i < 10; ++i) press(win::VK_RIGHT);
  EXPECT_EQ(Piece.Column, 6) << "the right wall stops it";
  EXPECT_EQ(Piece.PixelX, 180) << "drawn one frame late, then caught up";
}

TEST_F(Game, HoldingDownDoublesTheSpeedFromTheSecondFrameOfTheHold) {
  SpawnPiece();
  plat::test::PressKey(win::VK_DOWN);
  UpdatePiece();
  EXPECT_EQ(Piece.Speed, 100.0f);
  UpdatePiece();
  EXPECT_EQ(Piece.Speed, 200.0f);
  plat::test::ReleaseKey(win::VK_DOWN);
  UpdatePiece();
  EXPECT_EQ(Piece.Speed, 200.0f) << "the release frame leaves it";
  UpdatePiece();
  EXPECT_EQ(Piece.Speed, 100.0f);

  ResetBoard();
  const int32_t normal = FallUntilLanded();
  ResetBoard();
  plat::test::PressKey(win::VK_DOWN);
  const int32_t fast = FallUntilLanded();
  // The normal fall makes 1 pixel of 1.67 a frame and the doubled one 3 of 3.33, so about a third
  // of the frames is expected; 60 percent leaves room for the slower first frame.
  EXPECT_LT(fast, normal * 6 / 10);
}

TEST_F(Game, EveryBlockOfALandedPieceIsWrittenEvenWhenOnlyOneIsSupported) {
  Board[2][11] = 7;  // a step under the left block only
  FallUntilLanded();
  EXPECT_EQ(Board[2][10], 5);
  EXPECT_EQ(Board[3][10], 2) << "the unsupported block stays where it stopped";
}

TEST_F(Game, RemovalRulesAndTheirLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
  };
  const std::string empty = "........";
  // Pads with empty rows on top to the full twelve, so the last string given is always row 11,
  // just above the floor.
  auto board = [&](std::vector<std::string> bottom) {
    std::vector<std::string> rows(12 - bottom.size(), empty);
    rows.insert(rows.end(), bottom.begin(), bottom.end());
    return rows;
  };
  // All blocks placed here have the same value, so the cases differ in shape and position only.
  // The same three blocks stay in row 11 but vanish in row 10, and a vertical three goes in an
  // inner column but not in column 1.
  const Case cases[] = {
      {"three on the floor stay", board({"..###..."}), board({"..###..."})},
      {"three in row 10 over empty cells vanish", board({"..###...", "........"}), board({"........", "........"})},
      {"a vertical three vanishes", board({"...#....", "...#....", "...#...."}), board({"........", "........", "........"})},
      {"a vertical pair on the floor stays", board({"...#....", "...#...."}), board({"...#....", "...#...."})},
      {"corner left", board({"..##....", "...#....", "........"}), board({"........", "........", "........"})},
      {"corner right", board({"...##...", "...#....", "........"}), board({"........", "........", "........"})},
      {"column 1 goes as the outer cell of a three", board({"###.....", "........"}), board({"........", "........"})},
      {"column 1 alone in a column stays", board({"#.......", "#.......", "#......."}), board({"#.......", "#.......", "#......."})},
  };
  for (const Case& c : cases) {
    ResetBoard();
    Place(c.before);
    RemoveMatches();
    EXPECT_EQ(Picture(), c.after) << c.name;
  }
  // The last case leaves three blocks standing against the left wall, so this also shows that the
  // 99s beside them survived the pass.
  for (int32_t r = 0; r < Rows; ++r) {
    EXPECT_EQ(Board[0][r], 99);
    EXPECT_EQ(Board[9][r], 99);
  }
  for (int32_t c = 0; c < Columns; ++c) EXPECT_EQ(Board[c][12], 99) << "the floor is never removed";
}

TEST_F(Game, CellsAboveTheBoardReadFreeAndAFullBoardEmptiesForTheNextPiece) {
  EXPECT_EQ(Cell(3, -1), 0);
  EXPECT_EQ(Cell(0, 5), 99);
  EXPECT_EQ(Cell(0, -1), 99) << "the walls go on above the top";
  EXPECT_EQ(Cell(9, -1), 99);
  // A stack up to row 0 under the columns a new piece enters.
  for (int32_t r = 0; r <= 11; ++r) Board[2][r] = Board[3][r] = 1;
  // A lone block away from the stack shows that the whole board is emptied, not just the columns
  // in the way.
  Board[7][11] = 4;
  SpawnPiece();
  for (int32_t c = 1; c <= 8; ++c)
    for (int32_t r = 0; r <= 11; ++r) EXPECT_EQ(Board[c][r], 0) << c << "," << r;
  EXPECT_EQ(Piece.Active, 1);
}

TEST_F(Game, APieceThatHasNotFallenYetCannotBeMovedThroughTheWalls) {
  // Frames shorter than 10 ms leave a fresh piece at PixelY 0 (Row -2), where
  // the sideways tests look above the top of the board.
  FrameState.FrameSeconds = 0.005f;
  // Half a pixel a frame is dropped to 0, so the blocks stay in row -1 and each sideways test
  // depends on the walls being reported for negative rows.
  SpawnPiece();
  for (int32_t press = 0; press < 5; ++press) {
    plat::test::PressKey(win::VK_LEFT);
    UpdatePiece();
    plat::test::ReleaseKey(win::VK_LEFT);
    UpdatePiece();
    UpdatePiece();
  }
  ASSERT_EQ(Piece.Row, -2);
  EXPECT_EQ(Piece.Column, 0) << "the left wall stops the pair with its left block in column 1";
  for (int32_t press = 0; press < 12; ++press) {
    plat::test::PressKey(win::VK_RIGHT);
    UpdatePiece();
    plat::test::ReleaseKey(win::VK_RIGHT);
    UpdatePiece();
    UpdatePiece();
  }
  ASSERT_EQ(Piece.Row, -2);
  EXPECT_EQ(Piece.Column, 6) << "the right wall stops the pair with its right block in column 8";
}

TEST_F(Game, ALandingAtTheTopWritesRowZeroAndTheNextPieceFindsTheBoardEmptied) {
  // Row 0 is left free, so this spawn keeps the stack. The landing then fills row 0, and that
  // makes the next spawn clear the board.
  for (int32_t r = 1; r <= 11; ++r) Board[2][r] = 1;
  SpawnPiece();
  UpdatePiece();  // PixelY 1, Row -1: the left block's cell below (row 1) is taken at once
  EXPECT_EQ(Piece.Active, 0);
  EXPECT_EQ(Board[2][0], 5);
  EXPECT_EQ(Board[3][0], 2);
  EXPECT_EQ(SpawnPiece(), 1);
  for (int32_t c = 1; c <= 8; ++c)
    for (int32_t r = 0; r <= 11; ++r) ASSERT_EQ(Board[c][r], 0) << c << "," << r;
}

TEST_F(Game, ALongFrameNeverCarriesThePieceThroughABlockOrTheFloor) {
  // Where a pair lands with short frames is where it lands with long ones, whatever they are.
  const std::vector<std::string> start = {"........", "........", "........", "........", "........", "........",
                                          "........", "..#.....", "..#.....", "..#.....", "..#.....", "..#....."};
  Place(start);
  ASSERT_GT(FallUntilLanded(), 0);
  const std::vector<std::string> expected = Picture();
  // Pins the reference down first, since the runs below are only compared with it: the stack's top
  // is row 7, so the pair rests in row 6, its left block over nothing.
  ASSERT_EQ(expected[6], ".##.....") << "the reference run lands the pair on the stack in column 3";
  // At 100 px/s these steps run from 37 pixels to 1e11, the last beyond the 32-bit integer range.
  for (float seconds : {0.37f, 0.5f, 0.61f, 1.3f, 10.0f, 1e9f}) {
    ResetBoard();
    Place(start);
    FrameState.FrameSeconds = seconds;
    const int32_t frames = FallUntilLanded();
    EXPECT_EQ(Picture(), expected) << seconds << " s frames";
    EXPECT_GT(frames, 0) << seconds;
    EXPECT_EQ(Piece.Row, 5) << seconds << " s frames: the pair stops on the block it would have passed";
  }
  // On the empty board the floor holds it.
  for (float seconds : {0.45f, 3.0f}) {
    ResetBoard();
    FrameState.FrameSeconds = seconds;
    ASSERT_GT(FallUntilLanded(), 0) << seconds;
    EXPECT_EQ(Picture()[11], ".##.....") << seconds;
    EXPECT_EQ(Piece.Row, 10) << seconds;
  }
}
