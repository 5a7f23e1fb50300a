// The frame of the back-buffer filters: the back buffer alone, locked whole,
// on 16-bit screens only, with areas clipped to the surface. The pixel split
// is PixelSplitTable in arithmetic form (a test proves it equal for every
// value of both formats), so the filter loops stay vector loops.
#pragma once
#include <algorithm>
#include <cstdint>

#include "om/display.h"
#include "pixels/effect_frame.h"
#include "plat/vector_clones.h"

// Row kernels get wide-vector clones, chosen at run time, where the machine has them.

namespace pixels {

// The 16-bit formats: where each 5-bit channel sits, and the bits a pixel may
// use. A value with other bits set (bit 15 in 5-5-5) splits into 0, 0, 0, as
// no valid pixel reaches its table entry.
struct Format565 {
  static constexpr int32_t Red5 = 11, Green5 = 6, Blue5 = 0;
  static constexpr uint16_t Used = 0xFFFF;
};
struct Format555 {
  static constexpr int32_t Red5 = 10, Green5 = 5, Blue5 = 0;
  static constexpr uint16_t Used = 0x7FFF;
};

template <class F>
inline uint16_t Valid(uint16_t p) {
  if constexpr (F::Used == 0xFFFF) return p;
  return (p & ~F::Used) == 0 ? p : 0;
}
template <class F>
inline uint16_t Red5(uint16_t p) { return static_cast<uint16_t>((Valid<F>(p) >> F::Red5) & 31); }
template <class F>
inline uint16_t Green5(uint16_t p) { return static_cast<uint16_t>((Valid<F>(p) >> F::Green5) & 31); }
template <class F>
inline uint16_t Blue5(uint16_t p) { return static_cast<uint16_t>((Valid<F>(p) >> F::Blue5) & 31); }
template <class F>
inline uint16_t Pack5(uint16_t r, uint16_t g, uint16_t b) {
  return static_cast<uint16_t>((r << F::Red5) | (g << F::Green5) | (b << F::Blue5));
}

enum class ScreenFormat { Other, Rgb565, Rgb555 };

// The back buffer's format as the screen set-up read it.
inline ScreenFormat BackBufferFormat() {
  const ScreenStateRecord& s = ScreenState;
  if (s.RedMask == 0xF800 && s.GreenMask == 0x07E0 && s.BlueMask == 0x001F) return ScreenFormat::Rgb565;
  if (s.RedMask == 0x7C00 && s.GreenMask == 0x03E0 && s.BlueMask == 0x001F) return ScreenFormat::Rgb555;
  return ScreenFormat::Other;
}

// Calls body(format, pixels) with the format tag of a 16-bit screen.
template <typename Body>
void WithFormat(ScreenFormat f, const LockedPixels& pixels, Body& body) {
  if (f == ScreenFormat::Rgb565) body(Format565{}, pixels);
  else body(Format555{}, pixels);
}

// The whole frame of a back-buffer filter: nothing on screens that are not
// 16-bit (result 1); the back buffer locked whole with DDLOCK_WAIT (0 when
// that fails); body(format, pixels) runs inside the lock. Returns 1.
template <typename Body>
int32_t RunScreenFilter(Body body) {
  const ScreenFormat f = BackBufferFormat();
  if (f == ScreenFormat::Other) return 1;
  SurfaceLock lock(ScreenState.BackBuffer);
  if (!lock.Locked()) return 0;
  WithFormat(f, lock.Pixels(), body);
  return 1;
}

// A rectangle given as x, y, w, h cut to the part inside a width × height
// surface; false when nothing is left.
struct ScreenArea {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
inline bool ClipToSurface(ScreenArea& a, int32_t width, int32_t height) {
  const int64_t x0 = std::max<int64_t>(a.x, 0), y0 = std::max<int64_t>(a.y, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(a.x) + a.w, width);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(a.y) + a.h, height);
  if (x1 <= x0 || y1 <= y0) return false;
  a = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
  return true;
}

}  // namespace pixels
