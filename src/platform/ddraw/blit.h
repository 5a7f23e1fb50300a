// Row kernels of the software blitter: the one place where pixels are copied,
// keyed and filled. Rows are dispatched by length: short rows (tiles) take a
// plain loop, long rows a loop the compiler vectorises for the widest unit the
// processor has (chosen at run time).
#pragma once
#include <cstdint>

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

}  // namespace plat::blit
