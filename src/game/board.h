// The game's state and steps, visible to its tests.
#pragma once
#include <cstdint>

#include "om/input.h"

namespace pilefall {

constexpr int32_t Columns = 10, Rows = 13;
// Board[column][row]: 0 empty, 99 wall or floor, else a block tile.
extern int32_t Board[Columns][Rows];
// PieceShape[i][j]: i the column, j the row inside the piece.
extern const int32_t PieceShape[3][3];

struct PieceRecord {
  int32_t Active = 0;
  int32_t PixelX = 0, PixelY = 0;
  int32_t Column = 0, Row = 0;
  float Speed = 0.0f;
};
extern PieceRecord Piece;
extern KeyState DownKey, LeftKey, RightKey;
extern int32_t BlockObject, BackObject;

// A board cell; playfield cells above row 0 read as free, the walls as walls at any height.
int32_t Cell(int32_t column, int32_t row);
void ResetBoard();
int32_t SpawnPiece();
void UpdatePiece();
void DrawBoard();
void RemoveMatches();

}  // namespace pilefall
