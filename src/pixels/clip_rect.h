// The one clip against ClipRect, shared by the clipped blits and the effect
// frame: a destination position and the source rectangle that lands there.
#pragma once
#include <cstdint>

#include "om/sprites.h"

namespace pixels {

struct ClipArea {
  int32_t x = 0, y = 0;    // on the destination
  int32_t sx = 0, sy = 0;  // top-left in the source
  int32_t w = 0, h = 0;
};

// The area of a source rectangle (sx1, sy1 inclusive, sx2, sy2 exclusive)
// drawn at (x, y). A side that does not fit 32 bits is held at the limit, so
// a reversed rectangle stays negative and is refused by the clip.
inline ClipArea AreaOf(int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const auto side = [](int32_t from, int32_t to) {
    const int64_t v = int64_t{to} - from;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  return {x, y, sx1, sy1, side(sx1, sx2), side(sy1, sy2)};
}

// Right and bottom against the rectangle (left, top, right, bottom) first,
// then left and top moving the source corner with them. False when nothing is
// left (a negative width or height); a width or height of exactly 0 is still
// an area: it draws nothing.
inline bool ClipToRect(ClipArea& a, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // In 64 bits: positions and sizes come straight from the caller, and a sum
  // near the 32-bit limits must clip, not wrap. Anything left that does not
  // fit 32 bits lies outside every surface anyway.
  int64_t x = a.x, y = a.y, sx = a.sx, sy = a.sy, w = a.w, h = a.h;
  if (x + w > right) w = right - x;
  if (y + h > bottom) h = bottom - y;
  if (x < left) {
    const int64_t d = left - x;
    sx += d;
    w -= d;
    x = left;
  }
  if (y < top) {
    const int64_t d = top - y;
    sy += d;
    h -= d;
    y = top;
  }
  if (w < 0 || h < 0) return false;
  constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
  if (x < lo || x > hi || y < lo || y > hi || sx < lo || sx > hi || sy < lo || sy > hi || w > hi || h > hi)
    return false;
  a = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(sx), static_cast<int32_t>(sy),
       static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return true;
}

inline bool ClipToClipRect(ClipArea& a) { return ClipToRect(a, ClipRect.left, ClipRect.top, ClipRect.right, ClipRect.bottom); }

}  // namespace pixels
