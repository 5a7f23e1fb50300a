// The frame every pixel effect runs in: clip against ClipRect, lock the source
// object and the back buffer, walk the rectangle row by row, skip source pixels
// of value 0, unlock. `rule(source, destination&)` is the effect's own step.
#pragma once
#include <cstdint>

#include "om/display.h"
#include "om/sprites.h"
#include "sprites/object_access.h"

namespace effects {

template <typename Rule>
int32_t RunEffect(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                  Rule rule) {
  int32_t w = sx2 - sx1, h = sy2 - sy1;
  if (x + w > ClipRect.right) w = ClipRect.right - x;
  if (y + h > ClipRect.bottom) h = ClipRect.bottom - y;
  if (x < ClipRect.left) {
    const int32_t d = ClipRect.left - x;
    sx1 += d;
    w -= d;
    x = ClipRect.left;
  }
  if (y < ClipRect.top) {
    const int32_t d = ClipRect.top - y;
    sy1 += d;
    h -= d;
    y = ClipRect.top;
  }
  if (w < 0 || h < 0) return 1;
  win::IDirectDrawSurface* source = sprites::SurfaceOf(object);
  win::IDirectDrawSurface* dest = ScreenState.BackBuffer;
  if (!source || !dest) return 0;
  win::DDSURFACEDESC sd, dd;
  if (source->Lock(nullptr, &sd, win::DDLOCK_WAIT, nullptr) != win::DD_OK) return 0;
  if (dest->Lock(nullptr, &dd, win::DDLOCK_WAIT, nullptr) != win::DD_OK) {
    source->Unlock(sd.lpSurface);
    return 0;
  }
  // The frame trusts the caller's rectangles; the surfaces' own bounds keep the walk inside memory.
  const bool inside = sx1 >= 0 && sy1 >= 0 && x >= 0 && y >= 0 &&
                      static_cast<int64_t>(sx1) + w <= static_cast<int64_t>(sd.dwWidth) &&
                      static_cast<int64_t>(sy1) + h <= static_cast<int64_t>(sd.dwHeight) &&
                      static_cast<int64_t>(x) + w <= static_cast<int64_t>(dd.dwWidth) &&
                      static_cast<int64_t>(y) + h <= static_cast<int64_t>(dd.dwHeight);
  if (inside) {
    const int32_t sRow = sd.lPitch / 2, dRow = dd.lPitch / 2;
    const uint16_t* s = static_cast<const uint16_t*>(sd.lpSurface) + static_cast<std::ptrdiff_t>(sy1) * sRow + sx1;
    uint16_t* d = static_cast<uint16_t*>(dd.lpSurface) + static_cast<std::ptrdiff_t>(y) * dRow + x;
    for (uint32_t row = 0; row < static_cast<uint32_t>(h); ++row) {
      for (uint32_t col = 0; col < static_cast<uint32_t>(w); ++col) {
        const uint16_t p = s[col];
        if (p != 0) rule(p, d[col]);
      }
      s += sRow;
      d += dRow;
    }
  }
  source->Unlock(sd.lpSurface);
  dest->Unlock(dd.lpSurface);
  return 1;
}

}  // namespace effects
