// The board, the falling pair, landing and the removal scan.
#include "board.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "om/om.h"

namespace pilefall {

int32_t Board[Columns][Rows];
const int32_t PieceShape[3][3] = {{0, 0, 0}, {0, 5, 0}, {0, 2, 0}};
PieceRecord Piece;
KeyState DownKey = 0, LeftKey = 0, RightKey = 0;
int32_t BlockObject = 0, BackObject = 0;

namespace {

constexpr int32_t Wall = 99;
constexpr int32_t Tile = 30;

bool InBoard(int32_t c, int32_t r) { return c >= 0 && c < Columns && r >= 0 && r < Rows; }

void DrawTile(int32_t tile, int32_t x, int32_t y) {
  omDraw::DrawKeyed(x, y, BlockObject, Tile * tile, 0, Tile * tile + Tile, Tile);
}

// The cells a new piece first enters: its blocks' columns in row 0.
bool EntryBlocked() {
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      if (PieceShape[i][j] != 0 && Cell(1 + i, 0) != 0) return true;
  return false;
}

void WriteBlock(int32_t c, int32_t r, int32_t v) {
  if (r >= 0 && InBoard(c, r) && Board[c][r] == 0) Board[c][r] = v;  // nothing above row 0, nothing over a block
}

struct CellRef {
  int32_t c, r;
};
// The board row under the piece's top row at a pixel height (truncating toward zero).
int32_t RowAt(int32_t pixelY) { return (pixelY - 60) / Tile; }
// The first pixel height at which the piece's top row is `row`.
int32_t FirstPixelOf(int32_t row) { return row <= -2 ? 0 : row == -1 ? 1 : row == 0 ? 31 : 60 + Tile * row; }

// A block of the piece would rest on something if its top row were `row`.
bool RestsAt(int32_t column, int32_t row) {
  bool rests = false;
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) rests = rests || (PieceShape[i][j] != 0 && Cell(column + i, row + j + 1) != 0);
  return rests;
}

void ClearCells(std::initializer_list<CellRef> cells) {
  for (const CellRef& cell : cells) Board[cell.c][cell.r] = 0;
}

}  // namespace

int32_t Cell(int32_t c, int32_t r) {
  if (c < 1 || c > 8) return Wall;  // the side walls reach above the top too
  if (r < 0) return 0;              // above the playfield: free
  if (!InBoard(c, r)) return Wall;
  return Board[c][r];
}

void ResetBoard() {
  for (int32_t c = 0; c < Columns; ++c)
    for (int32_t r = 0; r < Rows; ++r) Board[c][r] = (c == 0 || c == Columns - 1 || r == Rows - 1) ? Wall : 0;
  Piece = PieceRecord{};
  DownKey = LeftKey = RightKey = 0;
}

int32_t SpawnPiece() {
  if (Piece.Active) return 0;
  // A full board has no rule of its own: it empties and play goes on.
  if (EntryBlocked())
    for (int32_t c = 1; c <= 8; ++c)
      for (int32_t r = 0; r <= 11; ++r) Board[c][r] = 0;
  Piece.Active = 1;
  Piece.PixelX = 0;
  Piece.PixelY = 0;
  Piece.Column = 1;
  Piece.Row = 0;
  Piece.Speed = 100.0f;
  return 1;
}

void UpdatePiece() {
  if (!Piece.Active) return;
  omSystem::UpdateKeyState(win::VK_DOWN, &DownKey);
  omSystem::UpdateKeyState(win::VK_LEFT, &LeftKey);
  omSystem::UpdateKeyState(win::VK_RIGHT, &RightKey);
  Piece.PixelX = Piece.Column * Tile;
  // The floor is the furthest any fall can go, so a huge frame time cannot overflow the height.
  const float reach = std::min(FrameState.FrameSeconds * Piece.Speed + static_cast<float>(Piece.PixelY),
                               static_cast<float>(FirstPixelOf(Rows)));
  const int32_t target = static_cast<int32_t>(std::trunc(reach));
  // A long frame may cover several rows: the piece enters them one by one and stops in the first
  // one where it rests (at that row's first pixel, as a short frame would have left it).
  int32_t row = RowAt(Piece.PixelY);
  while (row < RowAt(target) && !RestsAt(Piece.Column, row)) ++row;
  Piece.PixelY = row < RowAt(target) ? std::max(Piece.PixelY, FirstPixelOf(row)) : target;
  Piece.Row = RowAt(Piece.PixelY);
  if (DownKey == 3) Piece.Speed = 200.0f;
  if (DownKey == 0) Piece.Speed = 100.0f;

  const int32_t m = Piece.Row + 1;
  int32_t leftCell, rightCell;
  if (PieceShape[0][1] != 0) {
    leftCell = -1;
    rightCell = 2;
  } else if (PieceShape[2][1] != 0) {
    leftCell = 0;
    rightCell = 3;
  } else {
    leftCell = 0;
    rightCell = 2;
  }
  if (LeftKey == 1 && Cell(Piece.Column + leftCell, m) == 0) --Piece.Column;
  if (RightKey == 1 && Cell(Piece.Column + rightCell, m) == 0) ++Piece.Column;

  bool landed = false;
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      const int32_t v = PieceShape[i][j];
      DrawTile(v, Piece.PixelX + Tile * i + 170, Piece.PixelY + Tile * j + 60);
      if (v == 0) continue;
      omDraw::DebugPrintf(0, 0, "atr第壱ポイント通過");
      if (Cell(Piece.Column + i, Piece.Row + j + 1) == 0) continue;
      omDraw::DebugPrintf(0, 20, "atr第弐ポイント通過");
      WriteBlock(Piece.Column + i, Piece.Row + j, v);
      Piece.Active = 0;
      landed = true;
    }
  }
  // Every block of a landed piece stays where it stopped, supported or not.
  if (landed)
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t j = 0; j < 3; ++j)
        if (PieceShape[i][j] != 0) WriteBlock(Piece.Column + i, Piece.Row + j, PieceShape[i][j]);
}

void DrawBoard() {
  for (int32_t c = 1; c <= 8; ++c)
    for (int32_t r = 0; r <= 11; ++r) DrawTile(Board[c][r], 170 + Tile * c, 120 + Tile * r);
}

void RemoveMatches() {
  for (int32_t c = 2; c <= 7; ++c) {
    for (int32_t r = 0; r <= 10; ++r) {
      if (Board[c][r] == 0) continue;
      if (Board[c + 1][r] != 0 && Board[c - 1][r] != 0) {
        ClearCells({{c, r}, {c + 1, r}, {c - 1, r}});
      } else if (r + 2 <= 11 && Board[c][r + 1] != 0 && Board[c][r + 2] != 0) {
        // Vertical three; the floor is never its third cell.
        ClearCells({{c, r}, {c, r + 1}, {c, r + 2}});
      } else if (Board[c][r + 1] != 0 && Board[c - 1][r] != 0) {
        ClearCells({{c, r}, {c, r + 1}, {c - 1, r}});
      } else if (Board[c + 1][r] != 0 && Board[c][r + 1] != 0) {
        ClearCells({{c, r}, {c + 1, r}, {c, r + 1}});
      }
    }
  }
}

}  // namespace pilefall

