// Row kernels of the software blitter: the one place where pixels are copied,
// keyed and filled. Rows are dispatched by length: short rows (tiles) take a
// plain loop, long rows a loop the compiler vectorises for the widest unit the
// processor has (chosen at run time).
#pragma once
#include <cstdint>
#include <span>

namespace plat::blit {

struct Rows {
  uint8_t* dest = nullptr;
  int64_t destPitch = 0;
  const uint8_t* source = nullptr;
  int64_t sourcePitch = 0;
  int32_t width = 0, height = 0;  // in pixels
  int32_t bytesPerPixel = 2;
};

void Copy(const Rows& rows);
// Pixels equal to `key` leave the destination as it was.
void CopyKeyed(const Rows& rows, uint32_t key);
// `rows.source` unused.
void Fill(const Rows& rows, uint32_t value);

// Nearest-neighbour stretch: destination row y of `rows` takes source row
// sourceRow[y] (rows counted from rows.source), destination column x its
// pixel sourceColumn[x]; with `keyed`, pixels equal to `key` are not drawn.
void Stretch(const Rows& rows, std::span<const int32_t> sourceColumn, std::span<const int32_t> sourceRow, bool keyed,
             uint32_t key);

// Where destination positions 0 .. n - 1 of a stretch from `from` pixels over `to`
// land in the source: (first + i) × from / to for each i, exactly, without a division per position.
void StretchTable(int64_t first, int32_t from, int32_t to, std::span<int32_t> out);

}  // namespace plat::blit
