// The frame every pixel effect runs in: clip against ClipRect, lock the source
// object and the back buffer, walk the rectangle row by row, skip source pixels
// of value 0, unlock. The pieces are separate so that effects with argument
// shapes of their own (rotation, tunnel, back-buffer filters) share the same
// clipping and lock discipline; `RunEffect` is the whole frame for a per-pixel rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "om/display.h"
#include "om/sprites.h"
#include "sprites/object_access.h"

namespace effects {

// A destination position and the source rectangle that lands there.
struct EffectArea {
  int32_t x = 0, y = 0;    // on the back buffer
  int32_t sx = 0, sy = 0;  // top-left in the source
  int32_t w = 0, h = 0;
};

// Right and bottom against ClipRect first, then left and top moving the source
// corner with them. False when nothing is left (a negative width or height);
// a width or height of exactly 0 is still an area: it locks and draws nothing.
inline bool ClipEffect(EffectArea& a) {
  if (a.x + a.w > ClipRect.right) a.w = ClipRect.right - a.x;
  if (a.y + a.h > ClipRect.bottom) a.h = ClipRect.bottom - a.y;
  if (a.x < ClipRect.left) {
    const int32_t d = ClipRect.left - a.x;
    a.sx += d;
    a.w -= d;
    a.x = ClipRect.left;
  }
  if (a.y < ClipRect.top) {
    const int32_t d = ClipRect.top - a.y;
    a.sy += d;
    a.h -= d;
    a.y = ClipRect.top;
  }
  return a.w >= 0 && a.h >= 0;
}

// One locked 16-bit surface: its pixels, row length in pixels and size.
struct LockedPixels {
  uint16_t* pixels = nullptr;
  int32_t row = 0;  // lPitch / 2
  int32_t width = 0, height = 0;

  uint16_t* At(int32_t x, int32_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * row + x; }
  // Whether the w × h rectangle at (x, y) lies inside the surface.
  bool Holds(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && static_cast<int64_t>(x) + w <= width &&
           static_cast<int64_t>(y) + h <= height;
  }
};

// Locks a surface for the life of the object (whole surface, DDLOCK_WAIT) and
// unlocks it with the pointer the lock returned.
class SurfaceLock {
 public:
  explicit SurfaceLock(win::IDirectDrawSurface* surface) : surface_(surface) {
    if (!surface_) return;
    win::DDSURFACEDESC desc;
    if (surface_->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) {
      surface_ = nullptr;
      return;
    }
    data_ = desc.lpSurface;
    pixels_.pixels = static_cast<uint16_t*>(desc.lpSurface);
    pixels_.row = desc.lPitch / 2;
    pixels_.width = static_cast<int32_t>(desc.dwWidth);
    pixels_.height = static_cast<int32_t>(desc.dwHeight);
  }
  ~SurfaceLock() {
    if (surface_) surface_->Unlock(data_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool Locked() const { return surface_ != nullptr; }
  const LockedPixels& Pixels() const { return pixels_; }

 private:
  win::IDirectDrawSurface* surface_;
  void* data_ = nullptr;
  LockedPixels pixels_;
};

// The source object and the back buffer locked in the frame's order: the
// source first; if the back buffer fails the source is unlocked again.
// Destruction unlocks the source, then the back buffer.
class EffectLocks {
 public:
  explicit EffectLocks(int32_t object) : source_(sprites::SurfaceOf(object)) {
    if (source_.Locked()) dest_.emplace(ScreenState.BackBuffer);
  }
  bool Locked() const { return source_.Locked() && dest_ && dest_->Locked(); }
  const LockedPixels& Source() const { return source_.Pixels(); }
  const LockedPixels& Dest() const { return dest_->Pixels(); }

 private:
  // Declared destination first so that the source is unlocked first.
  std::optional<SurfaceLock> dest_;
  SurfaceLock source_;
};

// The whole frame for a per-pixel rule: `rule(source, destination)` returns the
// new destination pixel. The frame keeps it only where the source is not 0,
// without a branch, so the inner loop stays a vector loop.
// Returns 1 when the effect ran or had nothing to draw, 0 when a lock failed.
template <typename Rule>
int32_t RunEffect(int32_t x, int32_t y, int32_t object, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                  Rule rule) {
  EffectArea a{x, y, sx1, sy1, sx2 - sx1, sy2 - sy1};
  if (!ClipEffect(a)) return 1;
  EffectLocks locks(object);
  if (!locks.Locked()) return 0;
  const LockedPixels& src = locks.Source();
  const LockedPixels& dst = locks.Dest();
  // The frame trusts the caller's rectangles; the surfaces' own bounds keep the walk inside memory.
  if (!src.Holds(a.sx, a.sy, a.w, a.h) || !dst.Holds(a.x, a.y, a.w, a.h)) return 1;
  const uint16_t* s = src.At(a.sx, a.sy);
  uint16_t* d = dst.At(a.x, a.y);
  for (uint32_t row = 0; row < static_cast<uint32_t>(a.h); ++row) {
    for (uint32_t col = 0; col < static_cast<uint32_t>(a.w); ++col) {
      const uint16_t p = s[col], q = d[col];
      const uint16_t r = static_cast<uint16_t>(rule(p, q));
      d[col] = p != 0 ? r : q;
    }
    s += src.row;
    d += dst.row;
  }
  return 1;
}

}  // namespace effects

namespace effects {

// The frame's row walk for a source read in either direction: source columns
// step by ColStep (+1 or -1) and source rows by `sourceRow` words, so a
// mirrored copy keeps the same select of the new pixel where the source is not 0.
template <int32_t ColStep, typename Rule>
void WalkRows(const uint16_t* s, std::ptrdiff_t sourceRow, uint16_t* d, std::ptrdiff_t destRow, uint32_t w,
              uint32_t h, Rule rule) {
  for (uint32_t row = 0; row < h; ++row) {
    for (uint32_t col = 0; col < w; ++col) {
      const uint16_t p = s[static_cast<std::ptrdiff_t>(col) * ColStep], q = d[col];
      const uint16_t r = static_cast<uint16_t>(rule(p, q));
      d[col] = p != 0 ? r : q;
    }
    s += sourceRow;
    d += destRow;
  }
}

}  // namespace effects
